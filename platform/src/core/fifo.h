// A first-in, first-out queue on one vector: what the message queues need of
// std::deque, in a fraction of the code (the browser build downloads it).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace w32layer::core {

template <class T>
class Fifo {
  public:
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    T& front() { return items_[head_]; }
    const T& front() const { return items_[head_]; }
    T& back() { return items_.back(); }
    const T& back() const { return items_.back(); }
    T& operator[](std::size_t i) { return items_[head_ + i]; }
    const T& operator[](std::size_t i) const { return items_[head_ + i]; }

    void push_back(const T& item) {
        // Taken items leave once they are half the storage, so a queue that
        // never runs empty does not grow for ever.
        if (head_ > 0 && head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        items_.push_back(item);
    }
    void pop_front() {
        if (++head_ == items_.size()) {
            items_.clear();  // keeps the storage for the next messages
            head_ = 0;
        }
    }
    // Removes the item i places from the front; costs what lies before it.
    void erase_near_front(std::size_t i) {
        const auto first = items_.begin() + static_cast<std::ptrdiff_t>(head_);
        std::move_backward(first, first + static_cast<std::ptrdiff_t>(i),
                           first + static_cast<std::ptrdiff_t>(i) + 1);
        pop_front();
    }
    // Gives the storage back too: a burst of input can leave a lot of it.
    void clear() {
        std::vector<T>().swap(items_);
        head_ = 0;
    }

    // As std::erase_if: removes the items that match, keeping the others' order.
    template <class Predicate>
    friend std::size_t erase_if(Fifo& fifo, Predicate matches) {
        auto& items = fifo.items_;
        const auto kept = std::remove_if(items.begin() + static_cast<std::ptrdiff_t>(fifo.head_),
                                         items.end(), matches);
        const auto removed = static_cast<std::size_t>(std::distance(kept, items.end()));
        items.erase(kept, items.end());
        if (fifo.empty()) {
            items.clear();
            fifo.head_ = 0;
        }
        return removed;
    }

  private:
    std::vector<T> items_;
    std::size_t head_ = 0;  // items before it have been taken
};

}  // namespace w32layer::core
