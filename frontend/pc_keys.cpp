// The PC keys of the talvo-device window and the device keys they stand for.
#include "frontend/pc_keys.h"

#include "device/keys.h"
#include "platform/window/window.h"

#include <array>

namespace frontend {
namespace {

// PC keys and the device keys they stand for, beside the letters, the digits and the keypad's
// digits (DeviceKeyOf).
struct KeyMapping {
    SDL_Keycode key;
    BYTE virtualKey;
};
// Each entry names its type so that the compiler can deduce the array's type and length. Several
// PC keys may share a device key, as Escape and Backspace do, but a PC key listed twice would only
// ever give its first entry.
constexpr std::array kKeyMappings{
    KeyMapping{SDLK_F1, VK_TSOFT1},     KeyMapping{SDLK_F2, VK_TSOFT2},
    KeyMapping{SDLK_UP, VK_UP},         KeyMapping{SDLK_DOWN, VK_DOWN},
    KeyMapping{SDLK_LEFT, VK_LEFT},     KeyMapping{SDLK_RIGHT, VK_RIGHT},
    KeyMapping{SDLK_RETURN, VK_RETURN}, KeyMapping{SDLK_KP_ENTER, VK_RETURN},
    KeyMapping{SDLK_ESCAPE, VK_ESCAPE}, KeyMapping{SDLK_BACKSPACE, VK_ESCAPE},
    KeyMapping{SDLK_F6, VK_TVOLUMEUP},  KeyMapping{SDLK_F7, VK_TVOLUMEDOWN},
    KeyMapping{SDLK_F10, VK_TRECORD},   KeyMapping{SDLK_F3, VK_APP1},
    KeyMapping{SDLK_F4, VK_APP2},       KeyMapping{SDLK_F5, VK_APP3},
    KeyMapping{SDLK_F8, VK_APP4},       KeyMapping{SDLK_F9, VK_F9},
    KeyMapping{SDLK_TAB, VK_TAB},       KeyMapping{SDLK_SPACE, VK_SPACE},
    KeyMapping{SDLK_HOME, VK_HOME},     KeyMapping{SDLK_END, VK_END},
    KeyMapping{SDLK_DELETE, VK_DELETE}, KeyMapping{SDLK_INSERT, VK_INSERT},
    KeyMapping{SDLK_PAGEUP, VK_PRIOR},  KeyMapping{SDLK_PAGEDOWN, VK_NEXT},
    KeyMapping{SDLK_LSHIFT, VK_SHIFT},  KeyMapping{SDLK_RSHIFT, VK_SHIFT},
    KeyMapping{SDLK_LCTRL, VK_CONTROL}, KeyMapping{SDLK_RCTRL, VK_CONTROL},
};

} // namespace

std::optional<BYTE> DeviceKeyOf(const SDL_Keysym& keysym) {
    // The keypad is told by scancode, the physical key, because its syms differ from those of the
    // digit row. SDL numbers KP_1 to KP_9 in sequence: KP_7 is six after KP_1, so '1' + 6 gives
    // '7'. KP_0 comes after KP_9 and needs its own test.
    if (keysym.scancode >= SDL_SCANCODE_KP_1 && keysym.scancode <= SDL_SCANCODE_KP_9)
        return static_cast<BYTE>('1' + (keysym.scancode - SDL_SCANCODE_KP_1));
    if (keysym.scancode == SDL_SCANCODE_KP_0)
        return static_cast<BYTE>('0');
    // SDL's letter syms are lower case and the device's key codes upper case: SDLK_c is two after
    // SDLK_a, which gives 'C'.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return static_cast<BYTE>('A' + (keysym.sym - SDLK_a));
    if (keysym.sym >= SDLK_0 && keysym.sym <= SDLK_9)
        return static_cast<BYTE>('0' + (keysym.sym - SDLK_0));
    for (const KeyMapping& mapping : kKeyMappings)
        if (mapping.key == keysym.sym)
            return mapping.virtualKey;
    return std::nullopt;
}

// Left and right keys share one code in kKeyMappings, so two tests cover four PC keys.
bool IsModifierKey(BYTE virtualKey) {
    return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL;
}

} // namespace frontend
