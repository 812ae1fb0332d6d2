// A 32-bit pixel buffer (0xAARRGGBB, alpha unused on screen) and the rectangle type used inside
// GDI.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace gdi {

struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    IntRect Intersect(const IntRect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Colours inside GDI are 0x00RRGGBB; COLORREF (0x00BBGGRR) is converted at the surface.
inline std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// The pixels of a PixelBuffer. A large buffer that starts black is mapped from the system
// rather than allocated and cleared: its pages are zero and take memory only once touched, so a
// tall bitmap of which a small part is ever drawn (a long menu's) costs what that part costs.
class PixelStorage {
public:
    PixelStorage() = default;
    PixelStorage(std::size_t count, std::uint32_t fill)
        : PixelStorage(Unfilled{}, count, fill == 0) {
        if (!mapped_)
            std::fill(data_, data_ + count_, fill);
    }
    PixelStorage(const PixelStorage& other) : PixelStorage(Unfilled{}, other.count_, true) {
        if (count_ != 0)
            std::memcpy(data_, other.data_, count_ * sizeof(std::uint32_t));
    }
    PixelStorage(PixelStorage&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)),
          mapped_(std::exchange(other.mapped_, false)) {}
    // A copy of the same size goes into the pixels already there (a frame kept each time one is
    // shown would otherwise take fresh memory, and fault it in, on every copy).
    PixelStorage& operator=(const PixelStorage& other) {
        if (this == &other)
            return *this;
        if (count_ == other.count_) {
            if (count_ != 0)
                std::memcpy(data_, other.data_, count_ * sizeof(std::uint32_t));
            return *this;
        }
        return *this = PixelStorage(other);
    }
    PixelStorage& operator=(PixelStorage&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
        std::swap(mapped_, other.mapped_);
        return *this;
    }
    ~PixelStorage() {
        if (mapped_)
            ::munmap(data_, count_ * sizeof(std::uint32_t));
        else
            delete[] data_;
    }

    std::uint32_t* Data() { return data_; }
    const std::uint32_t* Data() const { return data_; }

private:
    // Below this, clearing a reused heap block costs less than mapping, faulting and unmapping.
    static constexpr std::size_t kMappedBytes = std::size_t{4} << 20;

    struct Unfilled {};
    // Room for count pixels: zero when mapped, unset otherwise; mapped only when mappable.
    PixelStorage(Unfilled, std::size_t count, bool mappable) : count_(count) {
        if (count_ == 0)
            return;
        if (mappable && count_ * sizeof(std::uint32_t) >= kMappedBytes) {
            void* mapped = ::mmap(nullptr, count_ * sizeof(std::uint32_t), PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
                data_ = static_cast<std::uint32_t*>(mapped);
                mapped_ = true;
                return;
            }
        }
        data_ = new std::uint32_t[count_];
    }

    std::uint32_t* data_ = nullptr;
    std::size_t count_ = 0;
    bool mapped_ = false;
};

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, std::uint32_t fill = 0)
        : width_(std::max(width, 0)), height_(std::max(height, 0)),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    IntRect Bounds() const { return {0, 0, width_, height_}; }
    std::uint32_t* Row(int y) { return pixels_.Data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* Row(int y) const {
        return pixels_.Data() + static_cast<std::size_t>(y) * width_;
    }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    void Set(int x, int y, std::uint32_t colour) { Row(y)[x] = colour; }
    std::uint32_t* Data() { return pixels_.Data(); }
    const std::uint32_t* Data() const { return pixels_.Data(); }

private:
    int width_ = 0;
    int height_ = 0;
    PixelStorage pixels_;
};

} // namespace gdi
