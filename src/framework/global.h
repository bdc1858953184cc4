#pragma once
// Process-wide state of the game and small shared operations. Survives every scene change.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/time/routine.h"
#include "framework/define.h"

class Global {
 public:
  // Cleared when a download fails or the connection resets; start-up then stops.
  static inline bool IsConnect = true;
  static inline Define::LoginType LoginType = Define::LoginType::None;
  // Platform language code; 6 is Chinese and nothing changes it.
  static inline std::int32_t Language = 6;
  static inline bool IsShowLog = false;

  // Shortens a digit text: seven digits and more keep 3 to 5 leading digits, rounded on the first
  // dropped one, with a thousands suffix ("1234567" -> "1235K"). Other texts come back unchanged.
  static std::string NumDispose(std::string_view num);
  // "hh:mm:ss" with hours, else "mm:ss" with the hours dropped (not folded into the minutes).
  static std::string ConvertToTimeString(int sec, bool isShowHour);

  // The display-text rule: the language row's Chinese text for the Chinese language codes, the
  // English one otherwise. A missing row gives an empty text and a log line.
  static std::string LanguageText(int id);
  static bool IsChineseLanguage(std::int32_t language) { return language == 6 || language == 40 || language == 41; }

  // Content loading (asset_loader, global_pools.h). LoadBin reads the reference data into the
  // table store and reports whether it decoded; start-up stops on false.
  using OnDelegateBinLoaded = std::function<void(bool)>;
  static engine::Routine LoadBin(OnDelegateBinLoaded callBack);
  // A pool of copies of a model, effect or UI template on a new scene object named after T,
  // with a new T attached beside it; defined in framework/global_pools.h.
  template <class T>
  static T* AddModelObjectPool(const std::string& bundleName, int maxCount, int initCount);
  template <class T>
  static T* AddEffectObjectPool(const std::string& bundleName, int maxCount, int initCount);
  template <class T>
  static T* AddUIObjectPool(const std::string& bundleName, int maxCount, int initCount);
};
