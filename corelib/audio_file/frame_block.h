// A block of interleaved frames that grows as a file is decoded, then is handed over whole.
#pragma once

#include <cstddef>

// Grows geometrically, so a long file costs few reallocations (and glibc moves large blocks by
// remapping their pages rather than copying them). T is the sample type; reallocate and release
// are the allocator the block's new owner frees it with.
template <class T, void* (*reallocate)(void*, size_t), void (*release_memory)(void*)>
class frame_block {
  public:
    // At most max_frames frames are kept: appending past them fails as running out of memory does.
    frame_block(int channels, size_t max_frames)
        : channels_(static_cast<size_t>(channels)), max_frames_(max_frames) {}
    ~frame_block() { release_memory(data_); }
    frame_block(const frame_block&) = delete;
    frame_block& operator=(const frame_block&) = delete;

    // Room for `frames` more frames at the end, counted in at once: where the caller writes them;
    // null when memory (or max_frames) runs out, and the block is unchanged then.
    T* extend(int frames) {
        const size_t need = size_ + static_cast<size_t>(frames);
        if (need > max_frames_) return nullptr;
        if (need > capacity_) {
            size_t grown = capacity_ < 4096 ? 4096 : capacity_ * 2;
            if (grown < need) grown = need;
            if (grown > max_frames_) grown = max_frames_;
            void* p = reallocate(data_, grown * channels_ * sizeof(T));
            if (!p) return nullptr;
            data_ = static_cast<T*>(p);
            capacity_ = grown;
        }
        T* at = data_ + size_ * channels_;
        size_ = need;
        return at;
    }
    size_t size() const { return size_; }

    // Hands the block over, trimmed to its content, for the caller to free with release_memory;
    // null when it holds nothing.
    T* release() {
        T* out = data_;
        if (size_ == 0) {
            release_memory(out);
            out = nullptr;
        } else if (void* p = reallocate(out, size_ * channels_ * sizeof(T))) {
            out = static_cast<T*>(p);
        }
        data_ = nullptr;
        size_ = capacity_ = 0;
        return out;
    }

  private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t channels_;
    size_t max_frames_;
};
