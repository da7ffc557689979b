// A first-in-first-out queue on a ring buffer. Once it has grown to its working size, pushes and
// pops allocate nothing (unlike std::deque, which allocates and frees blocks as it moves).
#pragma once
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class Fifo {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  void push_back(T v) {
    if (size_ == buf_.size()) Grow();
    buf_[(head_ + size_) % buf_.size()] = std::move(v);
    ++size_;
  }
  T& front() {
    if (!size_) throw std::out_of_range("Fifo::front on an empty queue");
    return buf_[head_];
  }
  T pop_front() {
    T v = std::move(front());
    head_ = (head_ + 1) % buf_.size();
    --size_;
    return v;
  }
  const T& operator[](size_t i) const { return buf_[(head_ + i) % buf_.size()]; }
  bool contains(const T& v) const {
    for (size_t i = 0; i < size_; ++i)
      if ((*this)[i] == v) return true;
    return false;
  }

 private:
  void Grow() {
    std::vector<T> next(buf_.empty() ? 8 : buf_.size() * 2);
    for (size_t i = 0; i < size_; ++i) next[i] = std::move(buf_[(head_ + i) % buf_.size()]);
    buf_ = std::move(next);
    head_ = 0;
  }
  std::vector<T> buf_;
  size_t head_ = 0, size_ = 0;
};

}  // namespace eng
