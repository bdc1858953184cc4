#include "battle/weapon/bomb.h"

void Bomb::Init() { isRestore = false; }
