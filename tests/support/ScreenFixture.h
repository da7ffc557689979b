// A world ready for screens: the asset loader, the map with its pool nodes, and a content folder
// with probe screens ("Probe", "MainUI", "TopUI", "Gold" objects) whose component counts its
// calls.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "support/TestWorld.h"
#include "game/core/BaseUI.h"

namespace testing_support {

class ProbeUI : public Varnok::BaseUI {
 public:
  explicit ProbeUI(std::string name) : BaseUI(std::move(name)) {}
  void OnOpen(const eng::Params& p) override {
    ++opens;
    parentAtOpen = node()->parent();
    lastParams = p;
  }
  void OnAfterOpen(const eng::Params&) override { ++afterOpens; }
  void OnClose() override {
    BaseUI::OnClose();
    ++closes;
  }
  void OnDispose() override {
    BaseUI::OnDispose();
    ++disposes;
  }
  int inits = 0, opens = 0, afterOpens = 0, closes = 0, disposes = 0;
  eng::Node* parentAtOpen = nullptr;
  eng::Params lastParams;

 protected:
  void OnInit() override { ++inits; }
};

class ScreenFixture {
 public:
  // Screen names for which the content folder holds a probe template.
  explicit ScreenFixture(std::vector<std::string> names = {"Probe", "MainUI", "TopUI", "HUD", "Shop"});
  eng::World& operator*() { return *tw->world; }
  eng::World* operator->() { return tw->world.get(); }
  TempDir content;
  std::unique_ptr<TestWorld> tw;
};

}  // namespace testing_support
