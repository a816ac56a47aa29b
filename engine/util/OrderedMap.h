#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/util/Assert.h"

namespace engine {

// A map that keeps its entries in insertion order and never reorders them (kill tables are shown
// in the order robots were first recorded). Lookups go through a hash index into the entry vector,
// O(1) on average. References to values stay valid only until the next insertion.
template <typename K, typename V>
class OrderedMap {
 public:
  using Entry = std::pair<const K, V>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  // The value for key, inserted at the end with V{} when absent.
  V& operator[](const K& key) {
    const auto found = index_.find(key);
    if (found != index_.end()) return entries_[found->second].second;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }

  bool contains(const K& key) const { return index_.find(key) != index_.end(); }

  V* find(const K& key) {
    const auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }
  const V* find(const K& key) const {
    const auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }

  // The entry at a position in insertion order.
  Entry& at(size_t position) {
    KESTRUNE_ASSERT(position < entries_.size(), "OrderedMap::at: position out of range");
    return entries_.at(position);
  }
  const Entry& at(size_t position) const {
    KESTRUNE_ASSERT(position < entries_.size(), "OrderedMap::at: position out of range");
    return entries_.at(position);
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<K, size_t> index_;  // key -> position in entries_
};

}  // namespace engine
