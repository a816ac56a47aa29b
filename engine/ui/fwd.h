#pragma once
// Declarations of the user interface's components, for headers that only hold pointers,
// references or Refs to them (see engine/core/fwd.h).

namespace engine::ui {

class Button;
class Canvas;
class CanvasGroup;
class Graphic;
class Image;
class InputField;
class Joystick;
class RectLayout;
class Text;

}  // namespace engine::ui
