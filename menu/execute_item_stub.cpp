// Placeholder until item execution lands; its own file replaces this one.
#include "menu/execute_item.h"

#include "platform/kernel/process.h"

namespace {
struct ExecuteState {
    bool shiftMode = false;
    DWORD savedBacklightState = 0;
};
kernel::ProcessLocal<ExecuteState> state;
} // namespace

void ExecuteItem(MenuItem*) {}
void ToggleBacklight() {}
HWND GetFocusedControl() { return nullptr; }
void SetShiftMode(bool on) { state->shiftMode = on; }
bool IsShiftModeOn() { return state->shiftMode; }
DWORD& SavedBacklightState() { return state->savedBacklightState; }
void RegisterSpecialGetFocusMessage() {}
