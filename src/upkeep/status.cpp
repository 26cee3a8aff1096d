#include "upkeep/status.hpp"

// Placeholder until the status report is written.
void ShowStatus(Game&) {}
