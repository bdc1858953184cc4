#include "framework/startup/engine_settings.h"

#include "framework/core/define.h"
#include "framework/services/sdk_manager.h"

engine::EngineSettings GameEngineSettings() {
  engine::EngineSettings s;
  s.application_name = "ramparts";
  s.folders.data = "ramparts";
  s.folders.temporary = "ramparts";
  s.folders.packaged = "packaged";
  // Items already stored under this schema stay readable.
  s.credentials.schema = "org.ramparts.Account";
  s.credentials.label = "ramparts";
  // Most texts are Chinese.
  s.font.family = "WenQuanYi Micro Hei";
  s.font.language = "zh-cn";
  // The UI's two built-in materials, under their names in templates and code; the tutorial mask's
  // hole is set through "_Center" and "_Silder".
  s.materials.builtin[Define::Material::Gray] = "Grayscale";
  s.materials.builtin[Define::Material::GuideMask] = "HoleMask";
  s.materials.hole_center = "_Center";
  s.materials.hole_radius = "_Silder";
  // The desktop build plays the phone content, so it reports the phone's platform.
  s.platform_name = "Android";
  // The host as the game meets it on the phone: a vibrator service that is absent, and a rewarded
  // video that ends at once.
  auto& host = s.desktop_host;
  host.static_texts["VIBRATOR_SERVICE"] = "vibrator";
  host.object_calls["getApplicationContext"] = "context";
  host.flag_calls["hasVibrator"] = false;
  host.messages[SDKManager::kShowRewardVideo] = engine::HostMessage{"SDKManager", SDKManager::kRewardVideoFinished, ""};
  return s;
}
