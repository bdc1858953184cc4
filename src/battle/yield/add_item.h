#pragma once
// The floating "+N" that shows where a collected yield landed and fades out; pooled (pool
// "AddItem"), it gives itself back once it is transparent.
#include "framework/content/pool/object_pool.h"
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Text;
class Outline;
}

class AddItem : public engine::Cloneable<AddItem, UIPanelBehaviour>,
                public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  float alpha = 0;  // 0..255
  int addCount = 0;
  bool isShowAddItem = false;
  engine::ui::Text* text = nullptr;
  engine::ui::Outline* outline = nullptr;

  bool isRestore = false;
  bool Restore() const override { return isRestore; }

  void Init(int addCount);
  void ShowAddItem();

  void OnAwake() override;
  void OnUpdate() override;

 private:
  // Label and outline at the current alpha.
  void Paint();
};
