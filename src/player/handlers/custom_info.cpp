// The level list: every PVE level of the wave table with its stars from the reply, in chapters
// of ten, and the chapters that get a tab.
#include <unordered_map>

#include "data/tables/global_config.h"
#include "player/handlers/reply_common.h"
#include "player/player_system.h"

using namespace replies;

void PlayerSystem::OnCustomInfo(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CCustomInfo>(data, size, "关卡信息解析失败!");
  if (!m || !Succeeded(m->success(), "获取关卡信息失败")) return;

  // The stars of each level the reply names. A level named twice counts once (its first
  // entry), so the chapters stay ten levels long and every chapter gets one tab.
  std::unordered_map<int, int> stars;
  stars.reserve(m->custom_list().size());
  for (const auto& c : m->custom_list()) stars.emplace(c->custom(), c->star());

  List<CustomData> levels;
  // The wave table has one row per wave, levels ascending: each level is taken at its first row.
  int last = 0;
  int chapter = 1;
  for (const auto& row : GlobalConfig::waveList) {
    if (!row) continue;
    const int level = row->custom();
    if (level <= last) continue;
    auto d = std::make_shared<CustomData>();
    d->Chapter = chapter;
    d->Custom = level;
    if (auto it = stars.find(level); it != stars.end()) d->Star = it->second;
    levels.push_back(std::move(d));
    if (level % 10 == 0) ++chapter;
    last = level;
  }

  std::vector<int> chapters;
  int n = 0;
  for (const auto& c : levels)
    if (c->Custom % 10 == 0) chapters.push_back(++n);

  CustomDatas = std::move(levels);
  ChapterDatas = std::move(chapters);
}
