#pragma once
// A table of reusable slots behind small handles: the world-side record of every
// body, collider and navigation agent. A handle is a slot index plus the generation
// the slot had when it was handed out; freeing a slot bumps its generation, so a
// handle kept past its owner's exit (a contact pair, a component that outlived its
// world) reads as absent instead of reaching the slot's next user.
//
// Freed slots are reused last-in first-out, so a steady game that adds and removes
// the same number of things never grows the table (and never allocates). Misuse by
// our own code (an index out of range, a double free, reading a free slot by index)
// is a VQ_ASSERT; a stale handle is an ordinary, expected case.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/runtime/Assert.hpp"

namespace vq {

struct SlotId {
  std::int32_t index = -1;
  std::uint32_t generation = 0;

  bool valid() const { return index >= 0; }
  friend bool operator==(const SlotId&, const SlotId&) = default;
};

template <class T>
class SlotPool {
 public:
  // Takes a free slot (the most recently freed first) or a new one; its value starts
  // as T{}.
  SlotId Allocate() {
    std::int32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
      slots_[static_cast<std::size_t>(index)].live = true;  // its value was reset by Free
    } else {
      index = static_cast<std::int32_t>(slots_.size());
      slots_.push_back(Slot{T{}, kFirstGeneration, true});
    }
    ++liveCount_;
    return {index, slots_[static_cast<std::size_t>(index)].generation};
  }

  // Gives the slot back; its value is reset (releasing what it owns) and handles to it
  // go stale.
  void Free(SlotId id) {
    Slot& s = At(id.index);
    VQ_ASSERT(s.live && s.generation == id.generation, "slot {} freed twice (generation {}, handle {})", id.index,
              s.generation, id.generation);
    s.value = T{};
    s.live = false;
    ++s.generation;
    free_.push_back(id.index);
    --liveCount_;
  }

  // The slot's value, or nullptr when the handle is stale or empty.
  T* Find(SlotId id) {
    if (id.index < 0) return nullptr;
    Slot& s = At(id.index);
    return s.live && s.generation == id.generation ? &s.value : nullptr;
  }
  const T* Find(SlotId id) const { return const_cast<SlotPool*>(this)->Find(id); }

  // A live slot by index (for records that refer to each other by index).
  T& operator[](std::int32_t index) {
    Slot& s = At(index);
    VQ_ASSERT(s.live, "slot {} is free", index);
    return s.value;
  }
  const T& operator[](std::int32_t index) const { return (*const_cast<SlotPool*>(this))[index]; }

  bool IsLive(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < slots_.size() &&
           slots_[static_cast<std::size_t>(index)].live;
  }
  // The handle of a live slot.
  SlotId IdOf(std::int32_t index) const {
    VQ_ASSERT(IsLive(index), "slot {} is not live", index);
    return {index, slots_[static_cast<std::size_t>(index)].generation};
  }

  int liveCount() const { return liveCount_; }
  // Slots ever made (live and free): indices run from 0 to size() - 1.
  int size() const { return static_cast<int>(slots_.size()); }

  // Calls f(index, value) for each live slot in index order (the order is part of the
  // worlds' determinism). f may free the slot it is given, or any other; slots it
  // allocates are visited too, but `value` must not be used after an allocation.
  template <class F>
  void ForEach(F&& f) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(static_cast<std::int32_t>(i), slots_[i].value);
  }
  template <class F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(static_cast<std::int32_t>(i), slots_[i].value);
  }

 private:
  // Generation 0 is never handed out, so a default SlotId{} never matches.
  static constexpr std::uint32_t kFirstGeneration = 1;

  struct Slot {
    T value;
    std::uint32_t generation;
    bool live;
  };

  Slot& At(std::int32_t index) {
    VQ_ASSERT(index >= 0 && static_cast<std::size_t>(index) < slots_.size(), "slot {} outside 0..{}", index,
              static_cast<long long>(slots_.size()) - 1);
    return slots_[static_cast<std::size_t>(index)];
  }

  std::vector<Slot> slots_;
  std::vector<std::int32_t> free_;
  int liveCount_ = 0;
};

}  // namespace vq
