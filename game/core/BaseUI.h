// Base of every screen: the component on the root of a screen template. A screen object is
// created once, then opened and closed for reuse many times (see UIMgr); it is destroyed only
// by a close with disposal.
#pragma once
#include <string>

#include "engine/core/Value.h"
#include "engine/scene/Component.h"

namespace eng {
class Button;
class Canvas;
class Node;
}  // namespace eng

namespace Varnok {

class BaseUI : public eng::Component {
 public:
  explicit BaseUI(std::string path) : _path(std::move(path)) {}
  // Creation: remembers its node, reads its template's own name, finds its canvas and puts it in
  // screen-space-camera mode, then runs OnInit.
  void Awake() override;

  // Every open, with the open parameters (empty when there are none).
  virtual void OnOpen(const eng::Params& param) = 0;
  // Every open, once the screen is registered as open.
  virtual void OnAfterOpen(const eng::Params& param) {}
  // Closed for reuse. Overrides call the base first.
  virtual void OnClose() {}
  // About to be destroyed: drops the screen's event listeners. Overrides call the base first.
  virtual void OnDispose();
  // Closes this screen for reuse.
  virtual void CloseSelf();
  // The back key while this is the topmost screen; true when the screen took it. By default it
  // presses the back button (the first button given to BindClose, or SetBackButton's), so a
  // dialog closes as its close button would; a screen without one ignores the key.
  virtual bool OnBackKey();

  void SetSortingOrder(int order);
  int GetSortingOrder() const;
  const std::string& path() const { return _path; }
  const std::string& uiname() const { return _uiname; }
  eng::Canvas* canvas() const { return _canvas; }

 protected:
  // Once per screen object, when it is created; by convention it calls the screen's InitEvent.
  virtual void OnInit() = 0;
  // Makes a tap on `button` close this screen; a template that lacks the button is an authoring
  // fault, reported with the field's name.
  void BindClose(eng::Button* button, const char* field);
  // The button the back key presses (nullptr: the key does nothing here).
  void SetBackButton(eng::Button* button) { _backButton = button; }

  std::string _path;    // the screen name, under which it is closed
  std::string _uiname;  // its template's own name, under which it subscribes to events
  eng::Node* _tf = nullptr;
  eng::Node* _go = nullptr;
  eng::Canvas* _canvas = nullptr;

 private:
  int _sortingOrder = 0;  // kept when the template has no canvas
  eng::Button* _backButton = nullptr;
};

}  // namespace Varnok
