#include "content/SupplyContent.h"

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/BattleLayers.h"
#include "battle/itemSpawner.h"
#include "battle/itemscript.h"
#include "battle/robotGetter.h"
#include "battle/rotateItem.h"
#include "content/EmbeddedData.h"
#include "engine/core/World.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"

namespace kestrune::content {

namespace {

struct Catalogue {
  std::vector<std::unique_ptr<engine::Template>> owned;
  SupplyTemplates view;
  const engine::Template* add(std::string name, engine::Template::Builder builder) {
    owned.push_back(std::make_unique<engine::Template>(std::move(name), std::move(builder)));
    return owned.back().get();
  }
};

void addVolume(engine::Entity& root, float radius) {
  root.setLayer(layers::item);
  engine::SphereCollider& volume = root.add<engine::SphereCollider>();
  volume.setRadius(radius);
  volume.setTrigger(true);
}

const Catalogue& catalogue() {
  // Never destroyed, like the robot catalogue: the templates outlive every world of the process.
  static const Catalogue* const instance = [] {
    auto* made = new Catalogue;
    const SupplyData& data = supplyData();
    made->view.healEffect = made->add("heal effect", [](engine::Entity&) {});
    const engine::Template* heal = made->view.healEffect;
    const float itemRadius = data.itemRadius;
    made->view.item = made->add("supply item", [heal, itemRadius](engine::Entity& root) {
      root.setTag("item");
      addVolume(root, itemRadius);
      itemscript& item = root.add<itemscript>();
      item.healtheffect = heal;
      engine::Entity& looks = root.createChild("looks");
      looks.add<rotateItem>();
      for (const char* name : {"health", "shild", "ammo"}) looks.createChild(name).setActive(false);
      item.healthchild = looks.findChild("health");
      item.shildchild = looks.findChild("shild");
      item.ammochild = looks.findChild("ammo");
    });
    const float captureRadius = data.captureRadius;
    const float timetoget = data.timetoget;
    made->view.capturePoint = made->add("capture point", [captureRadius, timetoget](engine::Entity& root) {
      addVolume(root, captureRadius);
      robotGetter& point = root.add<robotGetter>();
      point.timetoget = timetoget;
      engine::Entity& marks = root.createChild("marks");
      marks.add<engine::ui::Canvas>().worldSpace = true;
      engine::ui::Image& ring = marks.createChild("ring").add<engine::ui::Image>();
      ring.fillMethod = engine::ui::FillMethod::radial;
      ring.fillAmount = 0;
      point.circleImage = ring;
      engine::Ref<engine::Entity>* hexes[] = {&point.hex_common, &point.hex_rare, &point.hex_epic, &point.hex_legendary};
      const char* names[] = {"hex common", "hex rare", "hex epic", "hex legendary"};
      for (int i = 0; i < 4; ++i) {
        engine::Entity& hex = marks.createChild(names[i]);
        hex.setActive(false);
        *hexes[i] = hex;
      }
      point.robotname = marks.createChild("name").add<engine::ui::Text>();
    });
    return made;
  }();
  return *instance;
}

}  // namespace

bool readSupplyData(std::string_view jsonText, SupplyData& out, std::string* error) {
  try {
    const nlohmann::json j = nlohmann::json::parse(jsonText);
    SupplyData data;
    data.itemNumber = j.at("itemNumber").get<int>();
    data.itemBotLegendary = j.at("itemBotLegendary").get<int>();
    data.itemBotEpic = j.at("itemBotEpic").get<int>();
    data.itemBotRare = j.at("itemBotRare").get<int>();
    data.itemBotCommon = j.at("itemBotCommon").get<int>();
    data.itemRadius = j.at("itemRadius").get<float>();
    data.captureRadius = j.at("captureRadius").get<float>();
    data.timetoget = j.at("timetoget").get<float>();
    out = data;
    return true;
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

const SupplyData& supplyData() {
  static const SupplyData data = [] {
    SupplyData read;
    std::string error;
    if (!readSupplyData(embeddedFile("supplies.json"), read, &error)) engine::log::error("supplies.json: " + error);
    return read;
  }();
  return data;
}

const SupplyTemplates& supplyTemplates() { return catalogue().view; }

void buildSupplies(engine::World& world, const SupplyData& data) {
  itemSpawner& spawner = world.createEntity("supply spawner").add<itemSpawner>();
  spawner.item = supplyTemplates().item;
  spawner.itembot = supplyTemplates().capturePoint;
  spawner.itemNumber = data.itemNumber;
  spawner.itemBotLegendary = data.itemBotLegendary;
  spawner.itemBotEpic = data.itemBotEpic;
  spawner.itemBotRare = data.itemBotRare;
  spawner.itemBotCommon = data.itemBotCommon;
}

}  // namespace kestrune::content
