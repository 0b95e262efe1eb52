#pragma once
// A list of an article's satellite rows (its stock rows, bar codes, routing…)
// that remembers whether it was loaded or set since the article was read or
// reset. The article's read does not load these lists, so its update rewrites
// only the lists it was given: reading an article and saving it again keeps
// the rows of the lists it never held.
//
// Reading through a const list leaves the mark alone; every non-const access
// (appending, emptying, replacing, a mutable iteration or item) sets it.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class TListaSatelite {
public:
    using Items = std::vector<std::unique_ptr<T>>;
    using const_iterator = typename Items::const_iterator;
    using iterator = typename Items::iterator;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const std::unique_ptr<T> &operator[](std::size_t i) const { return items_[i]; }
    const std::unique_ptr<T> &front() const { return items_.front(); }
    const std::unique_ptr<T> &back() const { return items_.back(); }
    const Items &items() const { return items_; }

    iterator begin() { return Items_().begin(); }
    iterator end() { return Items_().end(); }
    std::unique_ptr<T> &operator[](std::size_t i) { return Items_()[i]; }
    std::unique_ptr<T> &front() { return Items_().front(); }
    std::unique_ptr<T> &back() { return Items_().back(); }
    Items &items() { return Items_(); }
    void push_back(std::unique_ptr<T> item) { Items_().push_back(std::move(item)); }
    template <class... A>
    std::unique_ptr<T> &emplace_back(A &&...args) {
        return Items_().emplace_back(std::forward<A>(args)...);
    }
    void clear() { Items_().clear(); }
    iterator erase(const_iterator pos) { return Items_().erase(pos); }
    iterator erase(const_iterator first, const_iterator last) { return Items_().erase(first, last); }

    // Loaded or set since the article was read or reset.
    bool Fijada() const { return fijada_; }
    void SetFijada(bool fijada) { fijada_ = fijada; }

private:
    Items &Items_() {
        fijada_ = true;
        return items_;
    }
    Items items_;
    bool fijada_ = false;
};
