#pragma once
// Gives a robot its name. A computer robot draws a nickname from the built-in list plus a random
// number, once; the player's robot follows the "playerName" preference every frame until the
// start button freezes it.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class robotController;

class fakenames : public engine::Component {
 public:
  // The nicknames as one text, split at every comma and nowhere else (so " Fire Phoenix" keeps
  // its leading space). No name contains a hyphen: the board cuts names at the first one.
  static constexpr std::string_view kNicknames =
      "bigdady,moonlight,darklord,nightmer,fighter,thepro,ninja,looper,starlord,EatBullets,TheSickness,"
      "Shoot2Kill,Overkill,Killspree,Born2Kill,TheZodiac,Grimsaw,Ghost,ToySoldier,ChopChop,Welcome2Hell,"
      "NoMercy,Dream Haunter,Alpha,Admiral Tot,Bad Bunny,Commando,Digger,Electric Player,Ranger,Riff Raff,"
      "pomi,quor,dravona,vek,badboy,yourkiller,Snake Eyes,Pandas,Kunai,Dragon,Nothing,noname,otherplayer,"
      "lagger,baby Zuri,Honey Brisk,Sweetie Kitty,Handsome Dorv,Mokk Bro,Mr Teacher Man,Loverboy,"
      "CaptainAwesome,Mr.Magnificent,Mr.Sir,Lambospeed,Joker,Headless,Horseman,Casanova,Cowboy,"
      "Dragon Rider, Fire Phoenix,Rainbow Unicorn,CltrAltDelicious,Little Pony,Doll Face,Flying Pizza,"
      "Angry Cupcake";
  static constexpr int kNumberLimit = 1000000;  // the number after the hyphen is below this

  engine::Ref<engine::ui::Text> playername;  // the name tag over the robot

  void onFirstFrame() override;
  void onFrame() override;

 private:
  engine::Ref<robotController> myrc;
};

}  // namespace kestrune
