// The GDI object table: handles, stock objects, selection, deletion and object queries.
#include "platform/gdi/gdi_objects.h"

#include "platform/gdi/font_object.h"
#include "platform/gdi/surface_dc.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace gdi::detail {

namespace {

// The table outlives every caller: static destruction order must not pull it away from a
// thread that still draws while the process ends.
struct Table {
    // Guards the table and the objects in it. It is not recursive, so code that holds it calls
    // Add, Find, Release and the Stock helpers, which take no lock, and not functions such as
    // SelectObject, which do.
    std::mutex mutex;
    using Objects = std::unordered_map<std::uintptr_t, std::unique_ptr<Object>>;
    // Each object is owned through a unique_ptr, so its address stays the same when the map
    // rehashes. The raw pointers in stock, in lastObject and in the DCs' selections rely on that.
    Objects objects;
    // Entries of deleted DCs, kept with their objects so that the next DC is made without
    // allocating: a window DC is taken and given back for every measurement.
    std::vector<Objects::node_type> spareDcs;
    // The object Find gave last, or the one added last: a DC is mostly used right after it is
    // made, and by the calls that follow, so most finds are answered here without the map.
    std::uintptr_t lastKey = 0;
    // Must be cleared before its object leaves the map, as Release does, or Find would answer a
    // dead handle with a dangling pointer.
    Object* lastObject = nullptr;
    // Handle values are never reused, so a stale handle fails instead of naming a new object.
    std::uintptr_t next = 0x10000;
    std::array<Object*, 20> stock{};
    BitmapObject* defaultBitmap = nullptr;
};

Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

std::atomic<int> deviceDpi{96};

std::uintptr_t Key(HGDIOBJ handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

template <class T> T* AddStock(int index, std::unique_ptr<T> object) {
    T* raw = object.get();
    raw->stock = true;
    Add(std::move(object));
    TheTable().stock[static_cast<std::size_t>(index)] = raw;
    return raw;
}

// Builds a stock object the first time it is asked for, so the caller must hold the lock even for
// what looks like a lookup. An index outside the array or without a case gives null, and nothing
// is stored for it.
Object* Stock(int index) {
    Table& table = TheTable();
    if (index < 0 || static_cast<std::size_t>(index) >= table.stock.size())
        return nullptr;
    if (Object* existing = table.stock[static_cast<std::size_t>(index)])
        return existing;
    switch (index) {
    case WHITE_BRUSH:
        return AddStock(index, std::make_unique<BrushObject>(0xFFFFFFu, false));
    case LTGRAY_BRUSH:
        return AddStock(index, std::make_unique<BrushObject>(0xC0C0C0u, false));
    case GRAY_BRUSH:
        return AddStock(index, std::make_unique<BrushObject>(0x808080u, false));
    case DKGRAY_BRUSH:
        return AddStock(index, std::make_unique<BrushObject>(0x404040u, false));
    case BLACK_BRUSH:
        return AddStock(index, std::make_unique<BrushObject>(0u, false));
    case NULL_BRUSH:
        return AddStock(index, std::make_unique<BrushObject>(0u, true));
    case WHITE_PEN:
        return AddStock(index, std::make_unique<PenObject>(PS_SOLID, 1, 0xFFFFFFu));
    case BLACK_PEN:
        return AddStock(index, std::make_unique<PenObject>(PS_SOLID, 1, 0u));
    case NULL_PEN:
        return AddStock(index, std::make_unique<PenObject>(PS_NULL, 1, 0u));
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return AddStock(index, std::make_unique<FontObject>(StockLogFont(index, deviceDpi)));
    default:
        return nullptr;
    }
}

} // namespace

std::unique_lock<std::mutex> Lock() {
    return std::unique_lock<std::mutex>(TheTable().mutex);
}

// Takes ownership and hands out handles 0x10 apart: the first object gets 0x10000, the next
// 0x10010. The object's address is noted in lastObject before the move empties the pointer.
HGDIOBJ Add(std::unique_ptr<Object> object) {
    Table& table = TheTable();
    const std::uintptr_t key = table.next;
    table.next += 0x10;
    auto handle = reinterpret_cast<HGDIOBJ>(key);
    object->handle = handle;
    table.lastKey = key;
    table.lastObject = object.get();
    table.objects.emplace(key, std::move(object));
    return handle;
}

namespace {

constexpr std::size_t kSpareDcs = 8;

// A new DC in its default state, in a spare entry when there is one. It has a new handle all
// the same, so a deleted DC's handle stays invalid.
DcObject* AddDc() {
    Table& table = TheTable();
    if (table.spareDcs.empty()) {
        auto state = std::make_unique<DcObject>();
        DcObject* raw = state.get();
        Add(std::move(state));
        return raw;
    }
    auto node = std::move(table.spareDcs.back());
    table.spareDcs.pop_back();
    auto* state = static_cast<DcObject*>(node.mapped().get());
    // The old state is destroyed only now, not at deletion, and a fresh one is built at the same
    // address, so the node's unique_ptr goes on owning it. This drops the selections, origin and
    // clip of the previous use.
    std::destroy_at(state);
    std::construct_at(state);
    const std::uintptr_t key = table.next;
    table.next += 0x10;
    state->handle = reinterpret_cast<HGDIOBJ>(key);
    node.key() = key;
    table.objects.insert(std::move(node));
    table.lastKey = key;
    table.lastObject = state;
    return state;
}

} // namespace

// Answers from the one-entry cache or the map, and returns null for an unknown handle. The object
// may be waiting for deletion: callers that must refuse those check deletePending themselves. A
// failed find leaves the cache as it was.
Object* Find(HGDIOBJ handle) {
    Table& table = TheTable();
    const std::uintptr_t key = Key(handle);
    if (key == table.lastKey && key != 0)
        return table.lastObject;
    auto found = table.objects.find(key);
    if (found == table.objects.end())
        return nullptr;
    table.lastKey = key;
    table.lastObject = found->second.get();
    return table.lastObject;
}

// There are three outcomes: a stock object is left alone, a selected one is only marked and goes
// when Deselect drops its last selection, and others leave the table at once. For example,
// deleting a brush selected in two DCs sets deletePending, and the brush is freed when the second
// DC lets go of it.
void Release(Object* object) {
    if (object->stock)
        return;
    if (object->selectCount > 0) {
        object->deletePending = true;
        return;
    }
    Table& table = TheTable();
    if (table.lastObject == object) {
        table.lastKey = 0;
        table.lastObject = nullptr;
    }
    // A window DC's share of its surface is given up here, since a spare entry isn't reset until
    // AddDc reuses it and would otherwise hold the pixels for as long.
    if (object->kind == Kind::Dc)
        static_cast<DcObject*>(object)->keepAlive.reset();
    if (object->kind == Kind::Dc && table.spareDcs.size() < kSpareDcs) {
        table.spareDcs.push_back(table.objects.extract(Key(object->handle)));
        return;
    }
    table.objects.erase(Key(object->handle));
}

// The object may be gone on return, so callers read what they need from it first. They also leave
// out stock objects, whose selections are not counted and would drive the count below zero.
void Deselect(Object* object) {
    if (!object)
        return;
    --object->selectCount;
    if (object->selectCount <= 0 && object->deletePending)
        Release(object);
}

DcObject* FindDc(HDC dc) {
    return FindAs<DcObject>(dc, Kind::Dc);
}
BitmapObject* FindBitmap(HBITMAP bitmap) {
    return FindAs<BitmapObject>(bitmap, Kind::Bitmap);
}

// The 1 by 1 monochrome bitmap that memory DCs start with. It is made once, marked as stock so
// that it can sit in many DCs together, and kept outside the stock array because Stock has no
// index for it.
BitmapObject* DefaultBitmap() {
    Table& table = TheTable();
    if (!table.defaultBitmap) {
        auto bitmap = std::make_unique<BitmapObject>(PixelBuffer(1, 1, 0), true);
        bitmap->stock = true;
        table.defaultBitmap = bitmap.get();
        Add(std::move(bitmap));
    }
    return table.defaultBitmap;
}

BrushObject* StockBrush(int index) {
    return static_cast<BrushObject*>(Stock(index));
}
PenObject* StockPen(int index) {
    return static_cast<PenObject*>(Stock(index));
}
FontObject* StockFont(int index) {
    return static_cast<FontObject*>(Stock(index));
}

} // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

namespace gdi {

// Fonts already built are reset in place, so their handles and the pointers DCs hold to them stay
// good; fonts not built yet pick up the new value in Stock. Zero and negative values are ignored.
void SetDeviceDpi(int dpi) {
    if (dpi <= 0)
        return;
    auto lock = Lock();
    deviceDpi = dpi;
    for (int index : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        if (Object* font = TheTable().stock[static_cast<std::size_t>(index)])
            static_cast<FontObject*>(font)->Reset(StockLogFont(index, dpi));
    }
}

int DeviceDpi() {
    return deviceDpi;
}

} // namespace gdi

HGDIOBJ GetStockObject(int index) {
    auto lock = Lock();
    Object* object = Stock(index);
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return object->handle;
}

int GetDeviceCaps(HDC dc, int index) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return deviceDpi;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

namespace {

// Stock objects are put straight into the slots without counting, as Swap and DeleteDcLocked also
// skip the count for them.
void InitialiseSelection(DcObject& dc) {
    dc.brush = StockBrush(WHITE_BRUSH);
    dc.pen = StockPen(BLACK_PEN);
    dc.font = StockFont(SYSTEM_FONT);
}

} // namespace

HDC CreateCompatibleDC(HDC dc) {
    auto lock = Lock();
    if (dc && !FindDc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcObject* state = AddDc();
    InitialiseSelection(*state);
    state->bitmap = DefaultBitmap();
    return static_cast<HDC>(state->handle);
}

namespace gdi {

// The surface is borrowed: the caller must keep it alive for as long as the DC is used. Having a
// surface rather than a bitmap is what makes SelectObject refuse bitmaps for this DC.
HDC CreateSurfaceDC(PixelBuffer* surface, POINT origin, const IntRect& clipInSurface) {
    if (!surface)
        return nullptr;
    auto lock = Lock();
    DcObject* state = AddDc();
    InitialiseSelection(*state);
    state->surface = surface;
    state->origin = origin;
    state->surfaceClip = clipInSurface;
    return static_cast<HDC>(state->handle);
}

HDC CreateWindowSurfaceDC(std::shared_ptr<PixelBuffer> surface, POINT origin,
                          const IntRect& clipInSurface) {
    if (!surface)
        return nullptr;
    auto lock = Lock();
    DcObject* state = AddDc();
    InitialiseSelection(*state);
    state->surface = surface.get();
    state->keepAlive = std::move(surface);
    state->windowDc = true;
    state->origin = origin;
    state->surfaceClip = clipInSurface;
    return static_cast<HDC>(state->handle);
}

void SetSurfaceDCClip(HDC dc, const IntRect& clipInSurface) {
    auto lock = Lock();
    if (DcObject* state = FindDc(dc); state && state->surface)
        state->surfaceClip = clipInSurface;
}

} // namespace gdi

namespace {

// The caller holds the lock and has found the DC. The bitmap's link back to the DC is cleared
// first, because Deselect may free the bitmap; the DC itself goes last, since its slots name what
// to deselect.
void DeleteDcLocked(HDC dc, DcObject* state) {
    if (state->bitmap && state->bitmap->selectedInto == dc)
        state->bitmap->selectedInto = nullptr;
    // Deselecting may finish the deletion of objects deleted while they were selected here.
    Object* selected[] = {state->bitmap, state->brush, state->pen, state->font};
    for (Object* object : selected) {
        if (object && !object->stock)
            Deselect(object);
    }
    Release(state);
}

} // namespace

BOOL DeleteDC(HDC dc) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DeleteDcLocked(dc, state);
    return TRUE;
}

bool gdi::ReleaseWindowSurfaceDC(HDC dc) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state || !state->windowDc)
        return false;
    DeleteDcLocked(dc, state);
    return true;
}

namespace {

// The new object is counted before the old one is let go, so selecting the object that is already
// there takes its count from 1 to 2 and back to 1 without freeing it. The old handle is read
// before Deselect, which may delete its object.
template <class T> HGDIOBJ Swap(T*& slot, T* object) {
    T* previous = slot;
    slot = object;
    if (!object->stock)
        ++object->selectCount;
    HGDIOBJ previousHandle = previous ? previous->handle : nullptr;
    if (previous && !previous->stock)
        Deselect(previous);
    return previousHandle;
}

} // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    Object* found = Find(object);
    if (!state || !found || found->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (found->kind) {
    case Kind::Bitmap: {
        auto* bitmap = static_cast<BitmapObject*>(found);
        if (state->surface)
            return nullptr;
        if (bitmap == state->bitmap)
            return bitmap->handle;
        // A bitmap draws in one DC at a time; the shared default bitmap is the exception.
        if (bitmap->selectedInto && !bitmap->stock)
            return nullptr;
        if (state->bitmap && state->bitmap->selectedInto == dc)
            state->bitmap->selectedInto = nullptr;
        if (!bitmap->stock)
            bitmap->selectedInto = dc;
        return Swap(state->bitmap, bitmap);
    }
    case Kind::Brush:
        return Swap(state->brush, static_cast<BrushObject*>(found));
    case Kind::Pen:
        return Swap(state->pen, static_cast<PenObject*>(found));
    case Kind::Font:
        return Swap(state->font, static_cast<FontObject*>(found));
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Object* object = nullptr;
    switch (kind) {
    case OBJ_BITMAP:
        object = state->surface ? DefaultBitmap() : state->bitmap;
        break;
    case OBJ_BRUSH:
        object = state->brush;
        break;
    case OBJ_PEN:
        object = state->pen;
        break;
    case OBJ_FONT:
        object = state->font;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return object ? object->handle : nullptr;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    auto lock = Lock();
    Object* found = Find(object);
    if (!found || found->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Serves both structures below. A null buffer asks for the size; a buffer that is too small
    // gets nothing and an error, and a larger one is filled only up to the structure's size.
    auto copyOut = [&](const auto& value) -> int {
        const int needed = static_cast<int>(sizeof(value));
        if (!buffer)
            return needed;
        if (size < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, &value, sizeof(value));
        return needed;
    };
    switch (found->kind) {
    case Kind::Bitmap: {
        const auto* bitmap = static_cast<BitmapObject*>(found);
        BITMAP info{};
        info.bmWidth = bitmap->pixels.Width();
        info.bmHeight = bitmap->pixels.Height();
        info.bmPlanes = 1;
        info.bmBitsPixel = bitmap->mono ? 1 : 32;
        // Monochrome rows are reported as padded to 16 bits: 17 pixels give (17 + 15) / 16 * 2 = 4
        // bytes, where 32-bit pixels give 68. The pixels themselves are held as 32-bit words
        // either way.
        info.bmWidthBytes = bitmap->mono ? (info.bmWidth + 15) / 16 * 2 : info.bmWidth * 4;
        return copyOut(info);
    }
    case Kind::Font:
        return copyOut(static_cast<FontObject*>(found)->logFont);
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

// DCs, icons and image lists are refused; a DC goes through DeleteDC, which also lets go of its
// selections. TRUE is returned as well for stock objects, which stay, and for selected ones, which
// go later.
BOOL DeleteObject(HGDIOBJ object) {
    auto lock = Lock();
    Object* found = Find(object);
    if (!found || found->deletePending || found->kind == Kind::Dc || found->kind == Kind::Icon ||
        found->kind == Kind::ImageList) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(found);
    return TRUE;
}

namespace {

// Bitmaps are capped so that a wrong or hostile size fails instead of exhausting memory.
constexpr int kMaxBitmapSide = 16384;
// This bites before the side limit for large squares: 16384 by 4096 is 67,108,864 pixels and just
// fits, 16384 by 4097 does not. At four bytes a pixel the cap is 256 MiB.
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           static_cast<long long>(width) * height <= kMaxBitmapPixels;
}

HBITMAP AddBitmap(PixelBuffer pixels, bool mono) {
    return static_cast<HBITMAP>(Add(std::make_unique<BitmapObject>(std::move(pixels), mono)));
}

} // namespace

// A zero side gives a 1 by 1 monochrome bitmap; otherwise the result has 32 bits a pixel even when
// the DC holds a monochrome bitmap. A negative size and one that is too large fail with different
// error codes.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    auto lock = Lock();
    if (dc && !FindDc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return AddBitmap(PixelBuffer(1, 1, 0), true);
    if (!SizeAllowed(width, height)) {
        SetLastError(width < 0 || height < 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return AddBitmap(PixelBuffer(width, height, 0), false);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    const unsigned depth = planes * bitsPerPixel;
    if ((depth != 1 && depth != 32) || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) {
        auto lock = Lock();
        return AddBitmap(PixelBuffer(1, 1, 0), true);
    }
    if (!SizeAllowed(width, height)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    PixelBuffer pixels(width, height, 0);
    if (bits && depth == 1) {
        const auto* bytes = static_cast<const BYTE*>(bits);
        // The caller's rows are padded to 16 bits, with the leftmost pixel in the top bit. Pixel
        // 10 is in byte 1 under the mask 0x80 >> 2 = 0x20; a set bit becomes white and a clear one
        // black.
        const int stride = (width + 15) / 16 * 2;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = bytes + static_cast<std::size_t>(y) * stride;
            std::uint32_t* out = pixels.Row(y);
            for (int x = 0; x < width; ++x)
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFu : 0u;
        }
    } else if (bits) {
        // 32-bit rows have no padding, so one copy takes them all. The top byte is then cleared,
        // which leaves plain 24-bit colour values.
        std::memcpy(pixels.Data(), bits, static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = pixels.Row(y);
            for (int x = 0; x < width; ++x)
                row[x] &= 0xFFFFFFu;
        }
    }
    auto lock = Lock();
    return AddBitmap(std::move(pixels), depth == 1);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto lock = Lock();
    return static_cast<HBRUSH>(Add(std::make_unique<BrushObject>(ToPixel(colour), false)));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto lock = Lock();
    // Widths are brought into the range 1 to 64: 0 becomes 1 and 100 becomes 64.
    return static_cast<HPEN>(
        Add(std::make_unique<PenObject>(style, std::clamp(width, 1, 64), ToPixel(colour))));
}

namespace gdi {

PixelBuffer* BitmapPixels(HBITMAP bitmap) {
    auto lock = Lock();
    BitmapObject* found = FindBitmap(bitmap);
    return found ? &found->pixels : nullptr;
}

HBITMAP CreateBitmapFromPixels(PixelBuffer pixels) {
    if (!SizeAllowed(pixels.Width(), pixels.Height())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto lock = Lock();
    return AddBitmap(std::move(pixels), false);
}

} // namespace gdi
