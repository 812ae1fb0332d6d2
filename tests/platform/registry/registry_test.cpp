// The registry calls and the registry file behind them.
#include "platform/registry/registry.h"

#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "platform/registry/registry_data.h"
#include "platform/text/wide.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using registry::Root;

// The leading backslash is ignored by the calls. When a test creates the key with this spelling,
// "software\Osmik" is what the file shows.
constexpr const WCHAR* kOsmik = u"\\software\\Osmik";

// Each test gets its own folder and a registry opened on a file that does not exist yet. The
// registry is shared by the whole process, so it is closed after each test, before the folder
// object goes away.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(registry::Open(File(), nullptr)); }
    void TearDown() override { registry::Close(); }

    std::filesystem::path File() const { return folder.Path() / "registry.reg"; }
    std::string FileText() const { return folder.ReadFile("registry.reg"); }
    // The file names in the test's folder, sorted because a directory is listed in no fixed order.
    // It shows whether a save has left a temporary file behind.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Creates or opens a key and hands its handle to the caller, who has to close it. A failure is
    // recorded but does not stop the test, and the result is then null.
    static HKEY Create(HKEY root, const WCHAR* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    static void SetDword(HKEY key, const WCHAR* name, DWORD value) {
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value),
                  ERROR_SUCCESS);
    }
    // The size counts bytes and includes the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    static void SetString(HKEY key, const WCHAR* name, const WideStr& text) {
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
    // Gives no value on any failure, also when the data is longer than four bytes. The type is not
    // looked at.
    static std::optional<DWORD> GetDword(HKEY key, const WCHAR* name) {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }
    // Takes only REG_SZ, and nothing that needs more than 260 characters with its terminator.
    static std::optional<WideStr> GetString(HKEY key, const WCHAR* name) {
        WCHAR buffer[260] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            return std::nullopt;
        return WideStr(buffer);
    }

    testing_support::TempDir folder;
};

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndALeadingBackslash) {
    DWORD disposition = 0;
    HKEY created = Create(HKEY_CURRENT_USER, kOsmik, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetDword(created, u"Delay", 500);
    // The null name and the empty name both mean the key's default value: it is set by one here
    // and read by the other below.
    SetString(created, nullptr, u"default");

    // The last spelling also ends in a backslash, which is ignored like a leading one.
    for (const WCHAR* spelling : {u"Software\\osmik", u"\\SOFTWARE\\OSMIK", u"software\\Osmik\\"}) {
        SCOPED_TRACE(WideToUtf8(spelling));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, spelling, 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(GetDword(key, u"DELAY"), 500u);
        EXPECT_EQ(GetString(key, u""), u"default");
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    RegCloseKey(Create(HKEY_CURRENT_USER, u"SOFTWARE\\OSMIK", &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // A value set under another spelling replaces the first and keeps its name.
    SetDword(created, u"delay", 1000);
    EXPECT_EQ(GetDword(created, u"Delay"), 1000u);

    // Sub does not exist yet, so one call creates both levels. The path is relative to the handle,
    // and the next open reaches the same key from the root.
    HKEY child = Create(created, u"Sub\\Deeper");
    HKEY viaRoot = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\osmik\\sub\\DEEPER", 0, 0, &viaRoot),
              ERROR_SUCCESS);
    RegCloseKey(viaRoot);
    RegCloseKey(child);
    RegCloseKey(created);

    // The file keeps the first spellings.
    const std::string text = FileText();
    // The values stand in the order they were first set. Delay holds 0x3e8, which is 1000, so the
    // second value is there under the first spelling.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\software\\Osmik]\r\n\"Delay\"=dword:000003e8\r\n"
                        "@=\"default\"\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\software\\Osmik\\Sub\\Deeper]"), std::string::npos);

    // Nothing else exists, and a failed open hands back no handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    // The same path under the other root is a different key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kOsmik, 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    // A query on the root looks at the root's own values and not into the keys below.
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Delay"), std::nullopt);
}

TEST_F(RegistryTest, QueryHandsOutDataOnlyWhenItFits) {
    HKEY key = Create(HKEY_CURRENT_USER, kOsmik);
    const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    RegSetValueExW(key, u"Eight", 0, REG_BINARY, eight, sizeof eight);
    SetDword(key, u"Four", 0x11223344);
    // A value may hold no data at all, and then null data is accepted.
    RegSetValueExW(key, u"None", 0, REG_BINARY, nullptr, 0);

    // One query: the size passed in, whether a buffer goes with it, and the result and size
    // expected back. Without a buffer the call only asks for the size.
    struct Case {
        const WCHAR* name;
        DWORD bufferSize;
        bool withBuffer;
        LONG result;
        DWORD sizeAfter;
    };
    // When the data does not fit, the size becomes what would be needed: 4 turns into 8 for Eight.
    // A missing value leaves the size as it was, 16. None fits even into 0 bytes.
    const Case cases[] = {
        {u"Eight", 4, true, ERROR_MORE_DATA, 8}, {u"Eight", 7, true, ERROR_MORE_DATA, 8},
        {u"Eight", 8, true, ERROR_SUCCESS, 8},   {u"Eight", 16, true, ERROR_SUCCESS, 8},
        {u"Eight", 0, false, ERROR_SUCCESS, 8},  {u"Four", 4, true, ERROR_SUCCESS, 4},
        {u"Four", 3, true, ERROR_MORE_DATA, 4},  {u"Four", 0, true, ERROR_MORE_DATA, 4},
        {u"None", 0, true, ERROR_SUCCESS, 0},    {u"Missing", 16, true, ERROR_FILE_NOT_FOUND, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name) + " in " + std::to_string(c.bufferSize));
        BYTE buffer[16];
        // The filler makes every byte the call writes visible, including one beyond the value's
        // end.
        std::memset(buffer, 0xEE, sizeof buffer);
        DWORD size = c.bufferSize;
        DWORD type = 99;
        EXPECT_EQ(
            RegQueryValueExW(key, c.name, nullptr, &type, c.withBuffer ? buffer : nullptr, &size),
            c.result);
        EXPECT_EQ(size, c.sizeAfter);
        // The buffer changes only when the whole value fits into it.
        std::vector<BYTE> expected(sizeof buffer, 0xEE);
        if (c.result == ERROR_SUCCESS && c.withBuffer) {
            // 0x11223344 lies in memory with its lowest byte first.
            const BYTE four[4] = {0x44, 0x33, 0x22, 0x11};
            // For None the size is 0, so nothing is copied whichever array is picked.
            std::memcpy(expected.data(), c.sizeAfter == 8 ? eight : four, c.sizeAfter);
        }
        EXPECT_EQ(std::vector<BYTE>(buffer, buffer + sizeof buffer), expected);
        // For a missing value, nothing is expected of the type.
        if (c.result != ERROR_FILE_NOT_FOUND) {
            EXPECT_EQ(type, WideEqualNoCase(c.name, u"Four") ? REG_DWORD : REG_BINARY);
        }
    }
    // Asking whether a value exists needs neither buffer nor size.
    EXPECT_EQ(RegQueryValueExW(key, u"Four", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    BYTE byte = 0;
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExW(key, u"Four", nullptr, nullptr, &byte, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EveryChangeReachesTheFileAndReadsBackAfterReopening) {
    HKEY user = Create(HKEY_CURRENT_USER, kOsmik);
    SetDword(user, u"RowsNum", 20);
    // Backslashes and letters beyond ASCII have to survive the way into the file and back.
    // SkinName2 does the same for an empty string, which must not turn into a missing value.
    SetString(user, u"SkinName", u"\\Program Files\\Talvo\\skins\\Синий ★.cfg");
    SetString(user, u"SkinName2", u"");
    const BYTE blob[3] = {0x00, 0x7F, 0xFF};
    RegSetValueExW(user, u"Blob", 0, REG_BINARY, blob, sizeof blob);
    HKEY soft = Create(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\home\\keys\\113");
    SetString(soft, u"", u"Talvo");
    SetString(soft, u"Open", u"\\Program Files\\Talvo\\Osmik.lnk");
    HKEY start = Create(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Microsoft\\Shell\\Rai\\:MSStart");
    // The text contains quotes, which the file format also uses around its strings, so they have
    // to be escaped.
    SetString(start, u"1", u"\"\\Program Files\\Talvo\\talvo.exe\" -showmenul");
    for (HKEY key : {user, soft, start})
        RegCloseKey(key);

    // Without any Flush or Close, the file already holds everything.
    const std::string written = FileText();
    registry::RegistryData parsed;
    std::string error;
    ASSERT_TRUE(registry::ParseRegText(written, parsed, &error)) << error;
    // Parsing the text and formatting it again must give the same bytes, so the file holds nothing
    // that the parser loses or changes.
    EXPECT_EQ(registry::FormatRegText(parsed), written);
    // 20 is written in hexadecimal with eight digits, 00000014.
    EXPECT_NE(written.find("\"RowsNum\"=dword:00000014"), std::string::npos) << written;
    EXPECT_NE(written.find("\"Blob\"=hex:00,7f,ff"), std::string::npos) << written;
    EXPECT_EQ(Listing(), std::vector<std::string>{"registry.reg"}) << "a temporary stayed behind";

    // After closing and opening again, everything below has to come from the file.
    registry::Close();
    ASSERT_TRUE(registry::Open(File(), nullptr));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Osmik", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, u"RowsNum"), 20u);
    EXPECT_EQ(GetString(key, u"SkinName"), u"\\Program Files\\Talvo\\skins\\Синий ★.cfg");
    EXPECT_EQ(GetString(key, u"SkinName2"), u"");
    BYTE back[3] = {};
    DWORD size = sizeof back;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\microsoft\\home\\keys\\113", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, nullptr), u"Talvo");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Shell\\Rai\\:msstart", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"1"), u"\"\\Program Files\\Talvo\\talvo.exe\" -showmenul");
    RegCloseKey(key);
    // Opening keys and reading values must not change the file.
    EXPECT_EQ(FileText(), written);
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Microsoft\\home\\keys\\113");
    SetString(key, nullptr, u"label");
    SetString(key, u"Open", u"x");
    EXPECT_EQ(RegDeleteValueW(key, u""), ERROR_SUCCESS);
    // The default value is already gone, deleted under its empty name, so the null name finds
    // nothing.
    EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, u"OPEN"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"Open"), std::nullopt);
    EXPECT_EQ(FileText().find("\"Open\""), std::string::npos);

    HKEY deeper = Create(key, u"a\\b");
    SetDword(deeper, u"x", 1);
    // Deletes home with all that lies below it, down to a\b, while two handles on keys in that
    // tree are still open.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"\\SOFTWARE\\microsoft\\home"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Microsoft\\home"), ERROR_FILE_NOT_FOUND);
    // An empty path would mean the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_INVALID_PARAMETER);
    // Handles on deleted keys stay handles, but of nothing.
    EXPECT_EQ(GetDword(deeper, u"x"), std::nullopt);
    // Reading through such a handle merely finds nothing, but writing reports the deleted key, so
    // no change is lost silently.
    EXPECT_EQ(RegSetValueExW(key, u"y", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
    HKEY reopened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\home\\keys\\113\\a", 0,
                            KEY_READ, &reopened),
              ERROR_FILE_NOT_FOUND);
    // A handle has to be closed even when its key is gone, and closing it works as usual.
    EXPECT_EQ(RegCloseKey(deeper), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    const std::string text = FileText();
    EXPECT_EQ(text.find("home"), std::string::npos) << text;
    // The parent of the deleted key stays, although it was only created on the way to a deeper
    // one.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Microsoft]"), std::string::npos) << text;
}

TEST_F(RegistryTest, HandlesAreCheckedAndSharedAcrossThreads) {
    HKEY key = Create(HKEY_CURRENT_USER, kOsmik);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is recognised as such and not closed twice.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetDword(key, u"x"), std::nullopt);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // The predefined roots are not opened by anyone, yet closing one succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    // A handle from before the registry was opened again is stale.
    HKEY stale = Create(HKEY_CURRENT_USER, kOsmik);
    // Opening the registry again does not bring old handles back, even though the same key is in
    // the file.
    registry::Close();
    ASSERT_TRUE(registry::Open(File(), nullptr));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(stale, u"x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);

    // A key opened on one thread is used and closed on others; writers on many threads at once
    // lose nothing.
    HKEY shared = nullptr;
    // The join comes before the handle is used, so the new thread has finished writing it.
    std::thread([&] { shared = Create(HKEY_CURRENT_USER, kOsmik); }).join();
    std::vector<std::thread> writers;
    for (DWORD t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop goes on changing t while the
        // writers run.
        writers.emplace_back([shared, t] {
            for (DWORD i = 0; i < 10; ++i) {
                const WideStr name = Utf8ToWide("v" + std::to_string(t) + "_" + std::to_string(i));
                // Each of the 40 values has its own number, such as 309 for the last one of the
                // last thread, so a lost or mixed-up write shows.
                SetDword(shared, name.c_str(), t * 100 + i);
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    for (DWORD t = 0; t < 4; ++t) {
        for (DWORD i = 0; i < 10; ++i) {
            const WideStr name = Utf8ToWide("v" + std::to_string(t) + "_" + std::to_string(i));
            EXPECT_EQ(GetDword(shared, name.c_str()), t * 100 + i);
        }
    }
    // Starts as an error, so that success can only come from the call on the other thread.
    LONG closed = ERROR_INVALID_FUNCTION;
    std::thread([&] { closed = RegCloseKey(shared); }).join();
    EXPECT_EQ(closed, ERROR_SUCCESS);
}

TEST_F(RegistryTest, NamesAndDataBeyondTheLimitsAreRefused) {
    const WideStr longName(256, u'k');
    WideStr longPath;
    // 52 parts of 10 characters make 520. Each name has just 9 characters, so only the length of
    // the whole path can be at fault.
    for (int i = 0; i < 52; ++i)
        longPath += WideStr(9, u'p') + u"\\";
    struct Case {
        const char* what;
        WideStr path;
        LONG result;
    };
    const Case cases[] = {
        {"a name of 255", WideStr(255, u'k'), ERROR_SUCCESS},
        {"a name of 256", longName, ERROR_INVALID_PARAMETER},
        {"a path over 512", longPath, ERROR_INVALID_PARAMETER},
        {"an empty name inside", u"a\\\\b", ERROR_INVALID_PARAMETER},
        {"a line break", u"a\nb", ERROR_INVALID_PARAMETER},
        {"a lone surrogate", WideStr(u"a") + static_cast<WCHAR>(0xD800), ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, 0, nullptr,
                                  &key, nullptr),
                  c.result);
        // Only the first case hands back a key to close.
        if (key)
            RegCloseKey(key);
    }
    // The path limit counts from the root, whichever key the path is relative to.
    HKEY base = Create(HKEY_CURRENT_USER, WideStr(255, u'a').c_str());
    HKEY key = nullptr;
    // This path has 200 + 1 + 56 = 257 characters. With the 255 of the base and the backslash
    // between them that makes 513, one too many; a character less gives 512, which is accepted.
    const WideStr over = WideStr(200, u'b') + u"\\" + WideStr(56, u'c');
    EXPECT_EQ(RegCreateKeyExW(base, over.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(Create(base, over.substr(0, over.size() - 1).c_str()));

    // One byte over the limit. The same buffer is used again with one byte less, which is the
    // largest value allowed.
    const std::vector<BYTE> big(registry::kMaxValueBytes + 1);
    EXPECT_EQ(
        RegSetValueExW(base, u"big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(
        RegSetValueExW(base, u"big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size() - 1)),
        ERROR_SUCCESS);
    // A line break is refused in the name of a value just as in that of a key. The data is a
    // single byte, so its size is not the reason.
    EXPECT_EQ(RegSetValueExW(base, u"a\rb", 0, REG_BINARY, big.data(), 1), ERROR_INVALID_PARAMETER);
    RegCloseKey(base);

    // What was accepted reads back from the file.
    registry::Close();
    ASSERT_TRUE(registry::Open(File(), nullptr));
    base = nullptr;
    // The longest name allowed must also be found after loading, here in upper case.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WideStr(255, u'A').c_str(), 0, 0, &base),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(base, u"big", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, registry::kMaxValueBytes);
    RegCloseKey(base);
}

TEST_F(RegistryTest, EnumerationFollowsTheOrderValuesWereFirstSet) {
    HKEY key = Create(HKEY_CURRENT_USER, kOsmik);
    // Setting B at the end changes the data of b but neither its place nor its spelling, so three
    // values are expected and not four.
    SetDword(key, u"b", 1);
    SetDword(key, u"a", 2);
    SetString(key, u"", u"d");
    SetDword(key, u"B", 3);

    std::vector<std::pair<WideStr, DWORD>> seen;
    // The loop ends only at ERROR_NO_MORE_ITEMS; any other failure ends the test.
    for (DWORD index = 0;; ++index) {
        WCHAR name[8];
        // The call takes the buffer's size here and gives back the name's length without its
        // terminator, so it has to be set again in each round.
        DWORD nameChars = 8;
        DWORD type = 0;
        DWORD size = 0;
        const LONG result =
            RegEnumValueW(key, index, name, &nameChars, nullptr, &type, nullptr, &size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        EXPECT_EQ(nameChars, WideLength(name));
        seen.emplace_back(name, size);
    }
    // All three sizes are 4: two are DWORDs, and "d" with its terminator is two characters of 2
    // bytes.
    const std::vector<std::pair<WideStr, DWORD>> expected = {{u"b", 4}, {u"a", 4}, {u"", 4}};
    EXPECT_EQ(seen, expected);

    WCHAR tiny[1];
    // "b" needs two characters with its terminator, so one is too few.
    DWORD tinyChars = 1;
    EXPECT_EQ(RegEnumValueW(key, 0, tiny, &tinyChars, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ChangesInABatchAreSavedWhenItEnds) {
    {
        // While the batch lives, changes stay in memory, and so the new registry has no file yet.
        // The save comes when the batch goes out of scope.
        registry::SaveBatch batch;
        HKEY key = Create(HKEY_CURRENT_USER, kOsmik);
        SetDword(key, u"Delay", 500);
        RegCloseKey(key);
        EXPECT_FALSE(std::filesystem::exists(File()));
    }
    // 0x1f4 is 500.
    EXPECT_NE(FileText().find("\"Delay\"=dword:000001f4"), std::string::npos);
}

TEST_F(RegistryTest, ASaveThatFailsKeepsTheOldFileSaysSoOnceAndTheNextSaveMakesItGood) {
    HKEY key = Create(HKEY_CURRENT_USER, kOsmik);
    SetDword(key, u"Delay", 1);
    // The file's text with Delay at 1. Every failed save has to leave exactly this.
    const std::string old = FileText();
    // Reads Delay from the file and not from the registry in memory. It looks at the first, lowest
    // byte only, which is enough for the small numbers used here, and gives -1 when the value is
    // missing.
    const auto savedDelay = [&] {
        registry::RegistryData parsed;
        EXPECT_TRUE(registry::ParseRegText(FileText(), parsed, nullptr)) << FileText();
        const auto* value = parsed.FindValue(Root::CurrentUser, u"software\\osmik", u"Delay");
        return value ? value->data.at(0) : -1;
    };

    // Each step of the save in turn (the write, the flush, the rename) fails as a full store
    // would; the file keeps its old text and the failure is told.
    int stepsFailed = 0;
    // Round n makes the n-th step of the save fail. The loop needs no known number of steps: once
    // n is larger than that, nothing fails, the save goes through and the loop ends.
    for (std::uint64_t step = 1;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        journal::ClearRecent();
        const std::uint64_t before = kernel::host_io::FailuresInjected();
        kernel::host_io::FailStep(step);
        // Setting the value reports success although the save fails, because the change is kept in
        // memory. The failure is told in the journal only.
        SetDword(key, u"Delay", 2);
        // The failing is switched off at once, so that it cannot hit the checks and the Flush
        // below.
        kernel::host_io::FailStep(0);
        if (kernel::host_io::FailuresInjected() == before) {
            EXPECT_EQ(savedDelay(), 2);
            break;
        }
        ++stepsFailed;
        EXPECT_EQ(FileText(), old);
        // The failed save must also have removed its temporary file.
        EXPECT_EQ(Listing(), std::vector<std::string>{"registry.reg"});
        const auto lines = journal::Recent();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("\"event\":\"storage.write_failed\",\"path\":\"" + File().string() +
                                "\",\"error\":112"),
                  std::string::npos)
            << lines[0];
        // The change is kept and saved with the next save that works.
        EXPECT_TRUE(registry::Flush());
        EXPECT_EQ(savedDelay(), 2);
        // Goes back to the old text, so that the next round starts from the same file and its
        // comparison still holds.
        SetDword(key, u"Delay", 1);
        ASSERT_EQ(FileText(), old);
    }
    EXPECT_GE(stepsFailed, 3) << "the write, the flush and the rename are each a step";

    // While the store stays full every change fails to save; it is told once.
    const std::string saved = FileText();
    journal::ClearRecent();
    for (DWORD delay : {7u, 8u, 9u}) {
        // Set anew for each change, so that each of the three saves fails at its first step.
        kernel::host_io::FailStep(1);
        SetDword(key, u"Delay", delay);
    }
    kernel::host_io::FailStep(0);
    // The Flush that worked in the rounds above ended the earlier failure, so this one is told
    // again, but a single time for all three saves.
    EXPECT_EQ(journal::Recent().size(), 1u);
    EXPECT_EQ(FileText(), saved);
    EXPECT_TRUE(registry::Flush());
    // The latest of the three changes is the one saved.
    EXPECT_EQ(savedDelay(), 9);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ASaveNeverWritesIntoTheTemporaryFileOfAnotherProcess) {
    // A second process saves big texts over and over; it is stopped while one of its saves has
    // its temporary file beside registry.reg, whatever that file is called.
    HKEY key = Create(HKEY_CURRENT_USER, kOsmik);
    // The registry is opened and the key created before the fork, so the second process has the
    // same handle and saves to the same file.
    SetDword(key, u"Start", 1);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // The second process never leaves this block, so it cannot go on with the test on its own. It
    // runs until it is killed.
    if (other == 0) {
        const std::vector<BYTE> blob(registry::kMaxValueBytes, 0x5A);
        for (DWORD i = 0;; ++i) {
            // The batch turns 40 of the largest values into one save. That makes the temporary
            // file big and keeps it around long enough to be caught.
            registry::SaveBatch batch;
            for (int n = 0; n < 40; ++n) {
                const WideStr name = u"Blob" + Utf8ToWide(std::to_string(n));
                RegSetValueExW(key, name.c_str(), 0, REG_BINARY, blob.data(),
                               static_cast<DWORD>(blob.size()));
            }
            SetDword(key, u"Round", i);
        }
    }
    // The other process ends with the test, however the test ends.
    struct Ender {
        pid_t pid;
        ~Ender() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } ender{other};
    std::filesystem::path temporary;
    std::string itsBytes;
    // A limit of time, so that a save that is never caught fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (temporary.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : Listing()) {
            if (name == "registry.reg")
                continue;
            ::kill(other, SIGSTOP);
            ::waitpid(other, nullptr, WUNTRACED);
            // waitpid with WUNTRACED returns once the process has really stopped, so from here on
            // the folder no longer changes under the test.
            temporary = folder.Path() / name;
            // The save may have finished between the listing and the stop, and its temporary file
            // is gone then. The process goes on and the search starts again.
            if (!std::filesystem::exists(temporary)) {
                temporary.clear();
                ::kill(other, SIGCONT);
                continue;
            }
            // The bytes as they stand at the stop, perhaps half of a save, to compare with after
            // our own save.
            itsBytes = folder.ReadFile(name);
            break;
        }
    }
    ASSERT_FALSE(temporary.empty()) << "the other process's save was never caught";

    // This save runs while the temporary file of the stopped process lies in the same folder. It
    // has to use another name for its own.
    SetDword(key, u"Mine", 7);
    const bool untouched =
        std::filesystem::exists(temporary) && folder.ReadFile(temporary.filename()) == itsBytes;
    registry::RegistryData parsed;
    // The other process is still stopped, so registry.reg is what this process has just saved. It
    // must be complete and hold the new value.
    EXPECT_TRUE(registry::ParseRegText(FileText(), parsed, nullptr));
    EXPECT_NE(parsed.FindValue(Root::CurrentUser, u"software\\osmik", u"Mine"), nullptr);
    EXPECT_TRUE(untouched) << "the save wrote into " << temporary.filename();
    RegCloseKey(key);
}

// Unlike RegistryTest, this does not open the registry, so that each test can first put a file in
// place and then look at what Open makes of it.
class RegistryFileTest : public testing::Test {
protected:
    void TearDown() override { registry::Close(); }
    testing_support::TempDir folder;
};

TEST_F(RegistryFileTest, ADamagedFileIsKeptAsideAndTheRegistryStartsEmpty) {
    // The bad number is on the fourth line, counting the empty second one, and the report has to
    // name that line.
    const std::string damaged = "Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Osmik]\r\n"
                                "\"Delay\"=dword:00000zz1\r\n";
    folder.WriteFile("registry.reg", damaged);
    // The first number is taken, so the damaged file has to go to .damaged-2 and leave the older
    // one alone.
    folder.WriteFile("registry.reg.damaged-1", "an older one");
    const auto file = folder.Path() / "registry.reg";

    std::string report;
    // Open returns false to tell of the damage, but the registry is open afterwards and can be
    // used, starting empty.
    EXPECT_FALSE(registry::Open(file, &report));
    EXPECT_NE(report.find(file.string()), std::string::npos) << report;
    EXPECT_NE(report.find(file.string() + ".damaged-2"), std::string::npos) << report;
    EXPECT_NE(report.find("line 4"), std::string::npos) << report;
    EXPECT_EQ(folder.ReadFile("registry.reg.damaged-2"), damaged);
    EXPECT_EQ(folder.ReadFile("registry.reg.damaged-1"), "an older one");
    // The damaged file was moved and not copied, so the next save writes a new one.
    EXPECT_FALSE(std::filesystem::exists(file));

    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kOsmik, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOsmik, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD delay = 1000;
    RegSetValueExW(key, u"Delay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), 4);
    RegCloseKey(key);
    EXPECT_TRUE(registry::Flush());
    registry::Close();

    // The file written since then is sound, so this time Open succeeds and finds the new key.
    EXPECT_TRUE(registry::Open(file, &report));
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kOsmik, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(folder.ReadFile("registry.reg.damaged-2"), damaged);
}

TEST_F(RegistryFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
    // A folder where the file should be can be neither read nor replaced.
    std::filesystem::create_directories(folder.Path() / "registry.reg" / "inside");
    std::string report;
    EXPECT_FALSE(registry::Open(folder.Path() / "registry.reg", &report));
    EXPECT_NE(report.find("registry.reg"), std::string::npos);
    HKEY key = nullptr;
    // The registry still works in memory; only saving is impossible, which Flush reports below.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOsmik, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(registry::Flush());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "registry.reg" / "inside"));
}

TEST_F(RegistryFileTest, AUtf16FileWithAByteOrderMarkLoads) {
    const WideStr text = u"Windows Registry Editor Version 5.00\r\n\r\n"
                         u"[HKEY_CURRENT_USER\\Software\\Osmik]\r\n"
                         u"\"SkinName\"=\"\\\\Program Files\\\\Скин.cfg\"\r\n"
                         u"\"RowsNum\"=dword:00000007\r\n";
    // The byte order mark for UTF-16 with the low byte first. The loop writes each character the
    // same way: U+0421 becomes 21 04.
    std::string bytes = "\xFF\xFE";
    for (WCHAR c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    folder.WriteFile("registry.reg", bytes);
    ASSERT_TRUE(registry::Open(folder.Path() / "registry.reg", nullptr));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kOsmik, 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR skin[64] = {};
    DWORD size = sizeof skin;
    ASSERT_EQ(
        RegQueryValueExW(key, u"SkinName", nullptr, nullptr, reinterpret_cast<BYTE*>(skin), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(WideStr(skin), u"\\Program Files\\Скин.cfg");
    // The size comes back in bytes with the terminator: 23 characters give 24 * 2 = 48, not the
    // 128 of the buffer.
    EXPECT_EQ(size, (WideLength(skin) + 1) * 2);
    RegCloseKey(key);
}

TEST_F(RegistryFileTest, AnEmptyFileIsDamagedButAMissingOneIsANewRegistry) {
    const auto file = folder.Path() / "registry.reg";
    std::string report;
    // A missing file is no error and leaves nothing to report.
    EXPECT_TRUE(registry::Open(file, &report));
    EXPECT_EQ(report, "");
    registry::Close();

    // A file with nothing but a line break counts as empty too.
    for (const char* empty : {"", "\r\n"}) {
        SCOPED_TRACE(std::string("\"") + empty + "\"");
        // Clears away what the round before has set aside, so that each round can expect the
        // number 1.
        std::filesystem::remove_all(folder.Path());
        folder.WriteFile("registry.reg", empty);
        EXPECT_FALSE(registry::Open(file, &report));
        EXPECT_NE(report.find("empty"), std::string::npos) << report;
        EXPECT_NE(report.find(file.string() + ".damaged-1"), std::string::npos) << report;
        EXPECT_EQ(folder.ReadFile("registry.reg.damaged-1"), empty);
        registry::Close();
    }
}

TEST_F(RegistryFileTest, AFileOfTheOlderExportFormatLoadsAndIsSavedInOurs) {
    // This older format is not Unicode: the byte E9 stands for é in the Western European code
    // page. Read as UTF-8 it would be invalid.
    folder.WriteFile("registry.reg", "REGEDIT4\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Osmik]\r\n"
                                     "\"SkinName\"=\"\\\\Program Files\\\\Caf\xE9.cfg\"\r\n"
                                     "\"RowsNum\"=dword:00000007\r\n");
    std::string report;
    ASSERT_TRUE(registry::Open(folder.Path() / "registry.reg", &report)) << report;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kOsmik, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    WCHAR skin[64] = {};
    DWORD size = sizeof skin;
    ASSERT_EQ(
        RegQueryValueExW(key, u"SkinName", nullptr, nullptr, reinterpret_cast<BYTE*>(skin), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(WideStr(skin), u"\\Program Files\\Café.cfg");
    const DWORD rows = 8;
    // A single change is enough to write the whole file anew, and with it the values that were
    // only loaded.
    RegSetValueExW(key, u"RowsNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&rows), 4);
    RegCloseKey(key);
    const std::string saved = folder.ReadFile("registry.reg");
    EXPECT_TRUE(saved.starts_with("Windows Registry Editor Version 5.00\r\n")) << saved;
    // The é is now in UTF-8, so the name was converted on loading and not copied byte for byte.
    EXPECT_NE(saved.find("Café.cfg"), std::string::npos) << saved;
}

} // namespace
