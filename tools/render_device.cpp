// A headless device for talvo-menu render, prepared as the scripts prepare one: a first boot that
// makes the default image, the files and settings put in place, and a second boot that reads them.
#include "tools/render_device.h"

#include "device/device.h"
#include "device/script_runner.h"
#include "platform/kernel/process.h"
#include "platform/menus/menus.h"
#include "platform/text/wide.h"
#include "platform/window/window.h"
#include "talvo/menu/popup_item_data.h"
#include "tools/host_files.h"

#include <cstdio>
#include <sstream>
#include <system_error>

namespace {

// Talvo loads the menus' icons 25 seconds of device time after it starts; the menu is shown with
// them, as a user sees it after that (device time costs nothing in a headless run).
constexpr unsigned kIconWaitMillis = 30000;

std::filesystem::path ProgramFolder(const std::filesystem::path& device) {
    return device / "fs" / "Program Files" / "Talvo";
}

// A .reg string: a backslash is written twice. Skin names hold no quote.
std::string RegString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string RegDword(unsigned value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", value);
    return std::string("dword:") + digits;
}

// The program's settings for the render, read from the registry from the program's first start.
std::string SettingsText(const RenderSetup& setup) {
    std::string values;
    auto add = [&values](const char* name, const std::string& data) {
        values += std::string("\"") + name + "\"=" + data + "\n";
    };
    if (setup.rows > 0) {
        add("MultiRowsEnabled", RegDword(1));
        add("RowsNum", RegDword(static_cast<unsigned>(setup.rows)));
    }
    if (!setup.skin.files.empty())
        add(setup.left ? "SkinName2" : "SkinName",
            RegString(kDeviceSkinFolder + setup.skin.files.front().name));
    // Both soft keys: the left one then opens the left menu, and the right one stays the program's.
    if (setup.left)
        add("UsingLeftKey", RegDword(2));
    if (values.empty())
        return {};
    return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Osmik]\n" +
           values;
}

std::string WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    return WriteHostFileAtomically(path.string(), bytes);
}

// The menu file in the program's folder, and the skin in the skin folder, where the files the
// device would look up for it are taken out first (a sample skin of the same title must not lend
// it a picture).
std::string PutFiles(const RenderSetup& setup) {
    const std::filesystem::path program = ProgramFolder(setup.folder);
    std::string error =
        WriteFile(program / (setup.left ? "left.menu" : "default.menu"), setup.menu);
    if (!error.empty() || setup.skin.files.empty())
        return error;
    const std::filesystem::path skins = program / "skins";
    std::error_code failed;
    std::vector<std::filesystem::path> inTheWay;
    for (const auto& entry : std::filesystem::directory_iterator(skins, failed)) {
        const WideStr found = Utf8ToWide(entry.path().filename().string());
        for (const std::string& name : setup.skin.lookedUp)
            if (WideEqualNoCase(found, Utf8ToWide(name)))
                inTheWay.push_back(entry.path());
    }
    if (failed)
        return "cannot list " + skins.string() + ": " + failed.message();
    for (const std::filesystem::path& path : inTheWay)
        std::filesystem::remove(path, failed);
    for (const SkinFileCopy& copy : setup.skin.files)
        if (error = WriteFile(skins / copy.name, copy.bytes); !error.empty())
            return error;
    return {};
}

bool IsMoreEntry(const menus::OpenEntry& entry) {
    return (entry.type & MF_POPUP) && entry.kind == menus::EntryKind::OwnerDraw &&
           entry.itemData - kMoreItemData < 4;
}

std::string Pages(int count) {
    return std::to_string(count) + (count == 1 ? " page" : " pages");
}

class Renderer {
public:
    explicit Renderer(const RenderSetup& setup)
        : setup_(setup), device_(Config(setup), screen_), runner_(device_, dumps_) {}

    RenderedScreen Render() {
        RenderedScreen result;
        result.error = Prepare();
        if (result.error.empty()) {
            result.error = OpenPage();
            result.menuRefused = !result.error.empty();
        }
        if (result.error.empty()) {
            device_.Screen().Update();
            result.frame = device_.Screen().Frame();
        }
        device_.PowerOff();
        return result;
    }

private:
    static device::DeviceConfig Config(const RenderSetup& setup) {
        device::DeviceConfig config;
        config.folder = setup.folder;
        config.screen = setup.screen;
        config.clock = kernel::ClockMode::Virtual;
        return config;
    }

    std::string Boot() {
        const device::BootResult boot = device_.Boot();
        if (!boot.ok)
            return "the device did not boot" + (boot.report.empty() ? "" : ": " + boot.report);
        device_.WaitUntilIdle();
        return {};
    }

    std::string Prepare() {
        if (const std::string settings = SettingsText(setup_); !settings.empty()) {
            if (std::string error = WriteFile(setup_.folder / "registry.reg", settings);
                !error.empty())
                return error;
        }
        if (std::string error = Boot(); !error.empty())
            return error;
        device_.PowerOff();
        if (std::string error = PutFiles(setup_); !error.empty())
            return error;
        if (std::string error = Boot(); !error.empty())
            return error;
        device::ScriptCommand wait{.kind = device::CommandKind::Wait, .millis = kIconWaitMillis};
        return Execute(wait);
    }

    std::string Execute(const device::ScriptCommand& command) {
        std::string error;
        if (!runner_.Execute(command, error))
            return error;
        return {};
    }

    std::string Press(BYTE key) {
        return Execute(device::ScriptCommand{.kind = device::CommandKind::Press, .key = key});
    }

    // Opens the menu with its soft key, then each "More" entry up to the page: up highlights the
    // last entry of the page, right opens it.
    std::string OpenPage() {
        if (std::string error = Press(setup_.left ? VK_TSOFT1 : VK_TSOFT2); !error.empty())
            return error;
        std::vector<menus::OpenLevel> levels = menus::OpenMenus();
        if (levels.empty())
            return std::string("the device showed no menu for it");
        for (int page = 2; page <= setup_.page; ++page) {
            const std::vector<menus::OpenEntry>& entries = levels.back().entries;
            if (entries.empty() || !IsMoreEntry(entries.back()))
                return "there is no page " + std::to_string(setup_.page) + ": at " +
                       std::to_string(setup_.rows) + " rows a page, its top level has " +
                       Pages(page - 1);
            const std::size_t opened = levels.size();
            for (const BYTE key : {VK_UP, VK_RIGHT})
                if (std::string error = Press(key); !error.empty())
                    return error;
            levels = menus::OpenMenus();
            if (levels.size() != opened + 1)
                return "the device did not open page " + std::to_string(page);
        }
        return {};
    }

    const RenderSetup& setup_;
    // The runner holds the device clock between its commands, as a headless run's does.
    kernel::DriverThread driver_;
    device::HeadlessScreen screen_;
    device::Device device_;
    std::ostringstream dumps_;
    device::ScriptRunner runner_;
};

} // namespace

RenderedScreen RenderOnDevice(const RenderSetup& setup) {
    return Renderer(setup).Render();
}
