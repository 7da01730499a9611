/*
 * Wraps a std::vector of pointers and keeps one reference per stored slot: adding retains,
 * removing releases, and destruction releases what is left. Copying takes references of its own,
 * while moving and swapping hand existing ones over without touching the counts. Elements come
 * back as plain pointers with no extra reference, so a caller that keeps one past its removal has
 * to retain it itself.
 */
#pragma once
// A typed vector of reference-counted objects that retains what it holds.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace stage {

template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    // The references travel with the pointers, so nothing is retained; the source is cleared so
    // that its destructor cannot release them again.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() { clear(); }
    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // The copy retains first, and after the swap its destructor releases the old elements,
            // so an object in both lists does not drop to zero in between.
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    void swap(Vector& other) { _data.swap(other._data); }
    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    void reserve(std::size_t n) { _data.reserve(n); }
    T at(std::size_t i) const { return _data.at(i); }
    T operator[](std::size_t i) const { return _data[i]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }
    long getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }

    void pushBack(T object)
    {
        if (!object) return;
        object->retain();
        _data.push_back(object);
    }
    void insert(std::size_t index, T object)
    {
        if (!object) return;
        object->retain();
        // An index past the end appends: 9 in a list of 3 becomes 3.
        _data.insert(_data.begin() + static_cast<long>(std::min(index, _data.size())), object);
    }
    // Removes the first occurrence.
    void eraseObject(T object)
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        if (it == _data.end()) return;
        _data.erase(it);
        object->release();
    }
    void erase(std::size_t index)
    {
        if (index >= _data.size()) return;
        T object = _data[index];
        _data.erase(_data.begin() + static_cast<long>(index));
        object->release();
    }
    void clear()
    {
        // The list is emptied before the first release, so a destructor that reaches back into
        // this vector finds it empty rather than half released.
        std::vector<T> old;
        old.swap(_data);
        for (T object : old) object->release();
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    // Direct access for in-place reordering (no change of ownership).
    std::vector<T>& raw() { return _data; }
    const std::vector<T>& raw() const { return _data; }

private:
    void retainAll()
    {
        for (T object : _data) object->retain();
    }
    std::vector<T> _data;
};

} // namespace stage
