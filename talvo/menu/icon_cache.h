// IconCache: the small pictures beside menu entries, tree nodes and file-browser rows. A masked
// image list of small-icon size with fixed default pictures, followed by the shell's icons of
// individual files, one appended per lookup.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/text/wide.h"
#include "platform/types.h"

#include <functional>
#include <mutex>
#include <unordered_map>

// The default pictures, at these indices in every cache.
constexpr int kIconGeneric = 0;
constexpr int kIconFolder = 1;
constexpr int kIconParentFolder = 2;
constexpr int kIconApplication = 3;
constexpr int kIconSeparator = 4;
constexpr int kIconPower = 5;
constexpr int kIconKey = 6;
constexpr int kIconLightBulb = 7;
constexpr int kIconCopy = 8;
constexpr int kIconPaste = 9;
constexpr int kIconBatch = 10;
constexpr int kDefaultIconCount = 11;

// The picture of a built-in command code (the unit after "|" in a menu path).
int BuiltinIconOf(WCHAR code);

class IconCache {
public:
    // The list is made, with its default pictures, the first time it is needed, so that a tree
    // that never shows a picture (the fuzzer's, a benchmark's) does not pay for it.
    IconCache();
    // Detaches from the tree and releases the list.
    virtual ~IconCache();
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    // The icons the shell gave the paths looked up in one pass over a menu, so that a path met
    // again in the pass is not read again. It lives only as long as the pass: a file changed
    // afterwards is read afresh by the next one.
    class Pass {
    public:
        Pass() = default;
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        friend class IconCache;
        // By path, compared as the device compares names; null for a path that gave no icon.
        std::unordered_map<WideStr, HICON> icons_;
    };

    // The list's handle; it stays the same for the cache's life, through every Reset.
    HIMAGELIST ImageList();
    // The index of a picture for a menu or file path: 0 for none, the built-in command's or the
    // batch picture, else the shell's small icon of the file appended as a new picture.
    int LookUp(const WCHAR* path);
    // The same within a pass: the shell is asked only for a path the pass has not met yet, and
    // every lookup still appends a picture of its own.
    int LookUp(const WCHAR* path, Pass& pass);
    // Removes every picture and adds the default ones again.
    void Reset();
    // The number of pictures in the list.
    int Count();
    // Draws picture index as ImageList_Draw does. Drawing and appending are serialised, so a
    // picture is never drawn from a list that a Reset has half rebuilt.
    BOOL Draw(int index, HDC dc, int x, int y, UINT style);

    // Redraws icon at width x height: its mask and its image are drawn into new bitmaps and
    // combined into a new icon, which replaces icon; the old one is destroyed. On failure icon
    // is left as it was and false is returned.
    static bool ResizeIcon(HICON& icon, int width, int height);

    // Makes the list the tree-view control's normal image list, and remembers the tree's thread
    // so that CallOnTreeThread from other threads runs there. Call on the tree's thread.
    void AttachToTree(HWND tree);
    // Takes the list away from the tree again; the destructor does it too.
    void DetachFromTree();
    // Runs work on the thread of the attached tree and returns when it has run: directly when
    // called there or when no tree is attached, else through a message the tree's thread
    // handles. Work run there may use the tree's nodes and the items they carry, which only
    // that thread changes and frees.
    void CallOnTreeThread(const std::function<void()>& work);

private:
    // With lock_ held: creates the list and its default pictures when it does not exist yet.
    void EnsureListLocked();
    void AddDefaultPicturesLocked();
    // Appends icon, or an empty picture when there is none, so that the indices after it keep
    // their meaning; returns the new picture's index.
    int AppendLocked(HICON icon);
    // Appends the shell's icon of a file as a new picture; kIconGeneric without one.
    int AppendShellIcon(HICON icon);

    // Guards images_ against the icon pass on a worker thread and the user-interface thread:
    // a lookup counts and appends, a reset removes and refills, and neither may interleave.
    std::mutex lock_;
    HIMAGELIST images_ = nullptr;
    HWND tree_ = nullptr;
    // A hidden child of the tree that runs CallOnTreeThread's work on the tree's thread.
    HWND caller_ = nullptr;
    DWORD treeThread_ = 0;
};
