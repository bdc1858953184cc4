#pragma once
// A PVE level with its stars, and one chapter's reward state.

struct CustomData {
  // From 1, ten levels to a chapter; 0 for a level a PVE result added to the list.
  int Chapter = 0;
  int Custom = 0;
  int Star = 0;  // 0..3
};

struct ChapterRewardData {
  int Chapter = 0;
  int Reward = 0;  // reward boxes claimed, 0..3
};
