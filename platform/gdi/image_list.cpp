// Image lists: same-sized images with masks, added from strips, masks, colours or icons.
#include "platform/gdi/image_list.h"

#include "platform/gdi/gdi_objects.h"

#include <utility>

namespace gdi::detail {

namespace {

// Every entry holds an image and a mask of exactly cx by cy pixels, even in a list without masks,
// so drawing and copying never have to check for a missing mask.
struct ImageListObject : Object {
    ImageListObject() : Object(Kind::ImageList) {}
    struct Entry {
        PixelBuffer image;
        // Monochrome: white where the image is transparent. All black in a list without masks.
        PixelBuffer mask;
    };
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // With CLR_NONE, ImageList_Draw fills nothing behind a masked image.
    COLORREF bkColour = CLR_NONE;
    std::vector<Entry> entries;

    bool Masked() const { return (flags & ILC_MASK) != 0; }
    // How many images fit in 64M pixels: 65,536 at 32x32, but only 64 at 1024x1024. Masks are not
    // counted and take as many pixels again. cx and cy must be positive, which ImageList_Create
    // ensures before the list gets a handle.
    std::size_t Capacity() const {
        constexpr std::size_t kMaxPixels = 64u * 1024 * 1024;
        return kMaxPixels / (static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    }
    // An index of -1 is not valid here, so functions that give it a meaning (append, remove all)
    // must handle it before or beside this check.
    bool Valid(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < entries.size();
    }
};

// The lock must be held, and the pointer must not be used after it is released, because another
// thread may then destroy the list.
ImageListObject* FindList(HIMAGELIST list) {
    return FindAs<ImageListObject>(list, Kind::ImageList);
}

const BlitColours kBlackOnWhite{RGB(0, 0, 0), RGB(255, 255, 255), nullptr};

// Part of a bitmap copied, or scaled, to cx x cy.
PixelBuffer Resampled(const PixelBuffer& from, bool fromMono, int left, int top, int width,
                      int height, int cx, int cy, bool toMono) {
    // Starts black, and Blit leaves out source parts beyond the source buffer, so whatever the
    // source does not cover stays black.
    PixelBuffer out(cx, cy, 0);
    Target target;
    target.pixels = &out;
    target.mono = toMono;
    target.clip = out.Bounds();
    const Source source{&from, fromMono, RGB(255, 255, 255)};
    Blit(target, out.Bounds(), &source, left, top, width, height, SRCCOPY, kBlackOnWhite);
    return out;
}

// Transparent pixels are stored black so that AND-then-XOR drawing shows the background there.
void ClearUnderMask(PixelBuffer& image, const PixelBuffer& mask) {
    // The mask must be at least as large as the image. Without this step a magenta 0xFF00FF pixel
    // under a white mask would turn a green 0x00FF00 background white through the XOR.
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            if (mask.At(x, y))
                image.Set(x, y, 0);
        }
    }
}

// Adds every whole cx-wide image of a strip; the mask, when there is one, is taken from the
// same places of maskPixels, or made from the pixels that have maskColour.
int AddStrip(ImageListObject& list, const BitmapObject& strip, const BitmapObject* maskBitmap,
             const std::uint32_t* maskColour) {
    // A strip 100 pixels wide in a list of 16-pixel images gives 6 images, and the last 4 columns
    // are dropped. A strip narrower than one image gives 0 and fails.
    const int count = strip.pixels.Width() / list.cx;
    // Capacity is checked for the whole strip before anything is added, so a strip that does not
    // fit leaves the list unchanged.
    if (count <= 0 || list.entries.size() + static_cast<std::size_t>(count) > list.Capacity())
        return -1;
    const int first = static_cast<int>(list.entries.size());
    for (int i = 0; i < count; ++i) {
        ImageListObject::Entry entry;
        entry.image = Resampled(strip.pixels, strip.mono, i * list.cx, 0, list.cx, list.cy, list.cx,
                                list.cy, false);
        // Black means opaque, and this stays as it is in a list without masks or when neither a
        // mask nor a mask colour is given.
        entry.mask = PixelBuffer(list.cx, list.cy, 0);
        if (list.Masked() && maskBitmap) {
            // The mask bitmap may be smaller than the strip; images or parts of images beyond it
            // remain opaque.
            for (int y = 0; y < list.cy && y < maskBitmap->pixels.Height(); ++y) {
                for (int x = 0; x < list.cx && i * list.cx + x < maskBitmap->pixels.Width(); ++x)
                    entry.mask.Set(x, y, ToMono(maskBitmap->pixels.At(i * list.cx + x, y)));
            }
        } else if (list.Masked() && maskColour) {
            // The match is exact, with no tolerance for near colours. Rows below a strip shorter
            // than cy are black, so a black mask colour makes them transparent too.
            for (int y = 0; y < list.cy; ++y) {
                for (int x = 0; x < list.cx; ++x) {
                    if (entry.image.At(x, y) == *maskColour)
                        entry.mask.Set(x, y, 0xFFFFFFu);
                }
            }
        }
        // Has to follow the mask colour comparison, which reads the image pixels that this clears.
        ClearUnderMask(entry.image, entry.mask);
        list.entries.push_back(std::move(entry));
    }
    return first;
}

// Scales the icon to the list's size. Unlike AddStrip, it keeps image pixels under a white mask,
// so an icon that inverts parts of its background still does so when drawn from a masked list.
ImageListObject::Entry EntryFromIcon(const ImageListObject& list, const IconObject& icon) {
    ImageListObject::Entry entry;
    if (icon.hasImage)
        entry.image =
            Resampled(icon.image, false, 0, 0, icon.width, icon.height, list.cx, list.cy, false);
    else
        entry.image = Resampled(icon.mask, true, 0, icon.height, icon.width, icon.height, list.cx,
                                list.cy, false);
    entry.mask = list.Masked() ? Resampled(icon.mask, true, 0, 0, icon.width, icon.height, list.cx,
                                           list.cy, true)
                               : PixelBuffer(list.cx, list.cy, 0);
    return entry;
}

} // namespace

} // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int /*grow*/) {
    // The lower bound keeps Capacity from dividing by zero; the upper one leaves room for at least
    // 64 images.
    if (cx <= 0 || cy <= 0 || cx > 1024 || cy > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto list = std::make_unique<ImageListObject>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // The initial count only reserves memory, and the list starts empty. Clamping comes before the
    // cast because a negative count would turn into a huge unsigned one.
    list->entries.reserve(
        std::min(static_cast<std::size_t>(std::clamp(initial, 0, 256)), list->Capacity()));
    // Until Add publishes a handle no other thread can reach the list, so the lock is needed only
    // from here.
    auto lock = Lock();
    return static_cast<HIMAGELIST>(Add(std::move(list)));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(found);
    return TRUE;
}

// An invalid handle gives 0, the same answer as an empty list, and sets no error.
int ImageList_GetImageCount(HIMAGELIST list) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    return found ? static_cast<int>(found->entries.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    if (!found || !cx || !cy)
        return FALSE;
    *cx = found->cx;
    *cy = found->cy;
    return TRUE;
}

// Returns the index of the first image added, or -1. A mask handle that is given must be valid
// even if the list has no masks, where it is then ignored. The pixels are copied, so the list does
// not depend on the bitmaps afterwards.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    BitmapObject* strip = FindBitmap(image);
    BitmapObject* maskBitmap = mask ? FindBitmap(mask) : nullptr;
    if (!found || !strip || (mask && !maskBitmap)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return AddStrip(*found, *strip, maskBitmap, nullptr);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    BitmapObject* strip = FindBitmap(image);
    if (!found || !strip) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Stored pixels have red in the high byte and a COLORREF has it in the low one: RGB(255, 0, 0)
    // is 0x0000FF and must be compared as 0xFF0000.
    const std::uint32_t colour = ToPixel(maskColour);
    return AddStrip(*found, *strip, nullptr, &colour);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    IconObject* source = FindAs<IconObject>(icon, Kind::Icon);
    if (!found || !source) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // -1 appends and returns the new index; a valid index replaces that image in place, leaving
    // the other indices as they were.
    if (index == -1) {
        if (found->entries.size() >= found->Capacity())
            return -1;
        found->entries.push_back(EntryFromIcon(*found, *source));
        return static_cast<int>(found->entries.size()) - 1;
    }
    if (!found->Valid(index))
        return -1;
    found->entries[static_cast<std::size_t>(index)] = EntryFromIcon(*found, *source);
    return index;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    return ImageList_ReplaceIcon(list, -1, icon);
}

// The icon gets its own copies, so it outlives changes to the list or its destruction, and it has
// to be destroyed separately. An image from a list without masks comes with an all-black mask and
// draws fully opaque.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT /*flags*/) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    if (!found || !found->Valid(index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const ImageListObject::Entry& entry = found->entries[static_cast<std::size_t>(index)];
    auto icon = std::make_unique<IconObject>();
    icon->width = found->cx;
    icon->height = found->cy;
    icon->image = entry.image;
    icon->mask = entry.mask;
    icon->hasImage = true;
    return static_cast<HICON>(Add(std::move(icon)));
}

// Later images move down by one: after removing index 1 of four, the old 2 and 3 become 1 and 2,
// so indices that callers have stored must be adjusted.
BOOL ImageList_Remove(HIMAGELIST list, int index) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    if (!found || (index != -1 && !found->Valid(index)))
        return FALSE;
    if (index == -1)
        found->entries.clear();
    else
        found->entries.erase(found->entries.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    if (!found)
        return CLR_NONE;
    // CLR_NONE is tested first so that it is stored whole; other values are cut to their 24 colour
    // bits. The previous colour is returned.
    return std::exchange(found->bkColour, colour == CLR_NONE ? CLR_NONE : colour & 0xFFFFFFu);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    return found ? found->bkColour : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    auto lock = Lock();
    ImageListObject* found = FindList(list);
    DcObject* state = FindDc(dc);
    if (!found || !state || !found->Valid(index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ImageListObject::Entry& entry = found->entries[static_cast<std::size_t>(index)];
    const Target target = TargetOf(*state);
    const IntRect dest{x + target.offsetX, y + target.offsetY, x + target.offsetX + found->cx,
                       y + target.offsetY + found->cy};
    const MaskedImage picture{&entry.image, false, 0, &entry.mask, 0, found->cx, found->cy};
    // Takes precedence over the other styles and copies the mask itself, black and white, over the
    // destination. For a list without masks that is a solid black rectangle.
    if (style & ILD_MASK) {
        DrawMasked(target, dest, picture, true, false);
        return TRUE;
    }
    // The whole image is copied, so neither the background colour nor ILD_TRANSPARENT has an
    // effect.
    if (!found->Masked()) {
        DrawMasked(target, dest, picture, false, true);
        return TRUE;
    }
    // The fill must come before the masked drawing, whose AND then keeps this colour wherever the
    // mask is white. With ILD_TRANSPARENT or CLR_NONE the DC's own pixels show there instead.
    if (!(style & ILD_TRANSPARENT) && found->bkColour != CLR_NONE)
        FillPixels(target, dest, ToPixel(found->bkColour));
    DrawMasked(target, dest, picture, true, true);
    return TRUE;
}
