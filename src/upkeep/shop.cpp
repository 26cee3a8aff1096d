#include "upkeep/shop.hpp"

// Placeholder until the shop is written: any key leaves.
void RunShop(Game& game) { (void)game.Io.GetKey(); }
