#pragma once
// The player hub: the lists of player records, a few flags that several subsystems share, the
// 35 events through which replies, the battle and the screens tell each other what changed,
// their 13 raisers, the lookups, the senders and the reply handlers with their registration.
// Never instantiated; everything lives for the whole process, across changes of scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "framework/core/define.h"
#include "player/records/challenged_data.h"
#include "player/records/custom_data.h"
#include "player/records/monster_data.h"
#include "player/records/player_data.h"
#include "player/records/tower_data.h"
#include "proto/messages.h"

class PlayerSystem {
 public:
  PlayerSystem() = delete;

  template <class T>
  using List = std::vector<std::shared_ptr<T>>;
  using ConditionType = proto::ConditionReference::ConditionType;
  using Bytes = std::vector<uint8_t>;

  // ---- State -----------------------------------------------------------------------------

  // Set once the content update's last step has run; a return to the start scene reads it.
  static inline bool IsLoadAssetBundles = false;
  // The account logged in (the login screen's).
  static inline std::string Account;
  // The tower kind last selected in the tower list.
  static inline std::shared_ptr<TowerData> SelectTower;
  // The player's tower kinds, in the order of the tower information.
  static inline List<TowerData> TowerDatas;
  // The matched opponent's tower kinds.
  static inline List<TowerData> ChallengedTowerDatas;
  // The saved layout, parallel to BattleSystem::Towers.
  static inline List<EmbattleTowerData> EmbattleTowerDatas;
  static inline List<EmbattleTowerData> ChallengedEmbattleTowerDatas;
  // The attack log.
  static inline List<ChallengedData> ChallengedDatas;
  // Chapters that get a tab in the level select: 1, 2, ...
  static inline std::vector<int> ChapterDatas;
  // Every PVE level in level order.
  static inline List<CustomData> CustomDatas;
  static inline List<ChapterRewardData> ChapterRewardDatas;
  // Where each base's collect icon sits in the world panel.
  static inline engine::Vec3 GoldBasePosition;
  static inline engine::Vec3 FoodBasePosition;
  static inline engine::Vec3 WoodBasePosition;
  // The quit confirmation is up; the battle skips its steps.
  static inline bool IsPause = false;

  // ---- Events, in declaration order ------------------------------------------------------

  // The server's clock of each reply record (ms since 1970, 0 when the record has none),
  // raised before the record's handler runs.
  static inline engine::Event<int64_t> EventRefreshServerTime;
  static inline engine::Event<std::shared_ptr<TowerData>> EventRefreshTower;
  static inline engine::Event<> EventLevelupTower;
  static inline engine::Event<int> EventRefreshMainBaseHp;  // damage
  static inline engine::Event<> EventShakeScreen;
  static inline engine::Event<> EventRefreshTowerItem;
  static inline engine::Event<> EventShowWeight;
  static inline engine::Event<> EventLogin;
  static inline engine::Event<> EventGetCode;
  static inline engine::Event<> EventRegister;
  static inline engine::Event<> EventUpdatePassword;
  static inline engine::Event<> EventPlayerInfo;
  static inline engine::Event<ConditionType> EventRefreshBuilding;
  static inline engine::Event<> EventRefreshTrainMonster;
  static inline engine::Event<proto::ItemType, int> EventRefreshYield;  // item type, amount gained
  static inline engine::Event<proto::ItemType, int> EventRefreshItem;
  static inline engine::Event<std::shared_ptr<const proto::S2CPVESettlement>> EventRefreshPVESettlement;
  static inline engine::Event<std::shared_ptr<const proto::S2CPVPSettlement>> EventRefreshPVPSettlement;
  static inline engine::Event<> EventKeepEmbattle;
  static inline engine::Event<> EventMatching;
  static inline engine::Event<Define::Door> EventCloseDoor;
  static inline engine::Event<Define::Door> EventOpenDoor;
  static inline engine::Event<> EventRefreshResources;
  static inline engine::Event<> EventRefreshGuideStep;
  static inline engine::Event<> EventMonsterTowerGuide;
  static inline engine::Event<ConditionType> EventBuildingSpeedup;
  static inline engine::Event<> EventTowerSpeedup;
  static inline engine::Event<> EventMonsterSpeedup;
  static inline engine::Event<int> EventSetCustoms;  // chapter
  static inline engine::Event<std::shared_ptr<const proto::S2CGetChapterReward>> EventGetChapterReward;
  static inline engine::Event<> EventChangeCustom;
  static inline engine::Event<int> EventRefreshDiamond;       // diamonds gained
  static inline engine::Event<int, int> EventRefreshShopItem;  // shop offer id, amount gained
  static inline engine::Event<> EventRefreshMonsterTowerGuide;
  static inline engine::Event<> EventRefreshPVPGuide;

  // ---- Raisers, for the battle, the screens and the transport ----------------------------
  // (The reply handlers raise their events directly.)

  static void OnRefreshServerTime(int64_t timeStamp) { EventRefreshServerTime.Raise(timeStamp); }
  // Raiser, not the reply handler of id 18 of the same name (that one takes a reply body).
  static void OnRefreshTower(std::shared_ptr<TowerData> towerData) { EventRefreshTower.Raise(std::move(towerData)); }
  static void OnRefreshMainBaseHp(int hp) { EventRefreshMainBaseHp.Raise(hp); }
  static void OnShakeScreen() { EventShakeScreen.Raise(); }
  static void OnRefreshTowerItem() { EventRefreshTowerItem.Raise(); }
  static void OnShowWeight() { EventShowWeight.Raise(); }
  static void OnCloseDoor(Define::Door door) { EventCloseDoor.Raise(door); }
  static void OnOpenDoor(Define::Door door) { EventOpenDoor.Raise(door); }
  static void OnRefreshResources() { EventRefreshResources.Raise(); }
  static void OnSetCustoms(int chapter) { EventSetCustoms.Raise(chapter); }
  static void OnChangeCustom() { EventChangeCustom.Raise(); }
  static void OnRefreshGuideStep() { EventRefreshGuideStep.Raise(); }
  // Raiser, not the reply handler of id 62 of the same name (that one takes a reply body).
  static void OnMonsterTowerGuide() { EventMonsterTowerGuide.Raise(); }

  // ---- Lookups: the first match in list order --------------------------------------------

  static std::shared_ptr<TowerData> GetTowerData(int towerId);
  static std::shared_ptr<TowerData> GetChallengedTowerData(int towerId);
  // By placement number, not by position in the list.
  static std::shared_ptr<EmbattleTowerData> GetEmbattleTowerData(int towerIndex);
  // A new list of the chapter's levels in list order.
  static List<CustomData> GetCustomDatas(int chapter);
  // Reward boxes claimed in the chapter; 0 without an entry.
  static int GetChapterReward(int chapter);

  // ---- Reply handlers --------------------------------------------------------------------

  // The transport's start calls it once.
  static void Init();
  // Registers the 32 reply handlers with the transport, in the game's fixed order. The transport
  // keeps the first handler of an id, so a second call registers nothing.
  static void RegisterMessage();

  // Each reads the record's body from 0 over `size` bytes; the id and session are not used.
  // Account (handlers/account_replies.cpp).
  static void OnLogin(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnGetCode(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnRegister(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnUpdatePassword(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnSystem(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  // Pushed information (handlers/info_replies.cpp, handlers/custom_info.cpp).
  static void OnPlayerInfo(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnTowerInfo(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnCustomInfo(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnChallengedInfo(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnChapterRewardInfo(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnMonsterInfo(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  // Actions and results (handlers/action_replies.cpp).
  // Reply handler of id 18, not the raiser OnRefreshTower(towerData) above.
  static void OnRefreshTower(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnLevelupTower(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnRefreshBuilding(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnLevelupBuilding(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnRefreshMonster(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnTrainMonster(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnGetYield(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnGetItem(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnPVESettlement(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnPVPSettlement(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnKeepEmbattle(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnMatching(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnBuildingSpeedup(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnTowerSpeedup(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnMonsterSpeedup(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnGetChapterReward(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnGetDiamond(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnBuyItem(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnGuideStep(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  // Reply handler of id 62, not the raiser OnMonsterTowerGuide() above.
  static void OnMonsterTowerGuide(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);
  static void OnPVPGuide(int32_t pid, const std::string& sessionID, const Bytes& data, int32_t size);

  // ---- Senders (requests) ----------------------------------------------------------------
  // Fire and forget: each builds one request and hands it to HttpGameNetwork::SendMessage;
  // the answer comes back through the reply handler of the next id (requests/*.cpp).

  // Account (requests/account_requests.cpp).
  static void SendLogin(const std::string& name, const std::string& password);
  static void SendRegister(const std::string& account, const std::string& password);
  static void SendGetCode(const std::string& phone);
  static void SendUpdatePassword(const std::string& name, const std::string& newPassword, const std::string& code);
  // Towers and buildings (requests/upgrade_requests.cpp).
  static void SendRefreshTower(int towerId);
  static void SendLevelupTower(int towerId);
  static void SendRefreshBuilding(ConditionType conditionType);
  static void SendLevelupBuilding(ConditionType conditionType);
  // Training (requests/training_requests.cpp).
  static void SendRefreshMonster(int monsterId);
  static void SendTrainMonster(int monsterId, int monsterTrainCount);
  // Resources (requests/resource_requests.cpp).
  static void SendGetYield(proto::ItemType itemType);
  static void SendGetItem(int monsterId);
  // Battle (requests/battle_requests.cpp).
  static void SendPVESettlement(int custom, int star);
  // The opponent's account and match time stamp, and the kill tally in its order.
  static void SendPVPSettlement(bool isVictory);
  // true empties EmbattleTowerDatas first and sends no tower; false sends the layout.
  static void SendKeepEmbattle(bool isResetEmbattleTower);
  static void SendMatching();
  // Speed-ups (requests/upgrade_requests.cpp, requests/training_requests.cpp).
  static void SendBuildingSpeedup(ConditionType conditionType);
  static void SendTowerSpeedup(int towerId);
  static void SendMonsterSpeedup();
  // Rewards and shop (requests/resource_requests.cpp).
  static void SendGetChapterReward(int chapter);
  static void SendGetDiamond();
  static void SendBuyItem(int id);
  // Tutorial: what PlayerData holds at the moment of the call (requests/tutorial_requests.cpp).
  static void SendGuideStep();
  static void SendMonsterTowerGuide();
  static void SendPVPGuide();
};
