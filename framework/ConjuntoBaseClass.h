#pragma once
// Root of the collections of business objects: a subclass loads one kind of
// object from one table with one query and hands the items out by index.
// Items belong to the collection; a caller that keeps one beyond the next
// Cargar or Clear copies it first.
#include "db/Query.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <stdexcept>
#include <vector>

class TConjuntoBaseClass {
public:
    TConjuntoBaseClass() = default;
    TConjuntoBaseClass(const TConjuntoBaseClass &) = delete;
    TConjuntoBaseClass &operator=(const TConjuntoBaseClass &) = delete;

    // The virtual operations, in this order.
    virtual ~TConjuntoBaseClass() = default;  // a subclass frees its items
    // Replaces the items by one object per selected row; returns how many were loaded.
    virtual int Cargar(db::Query &q) = 0;
    // Deletes every item; returns how many were deleted.
    virtual int Clear() = 0;
    // The item at index 0 … GetCount() - 1, still owned by the collection;
    // another index throws std::out_of_range.
    virtual TObjetoGestion *GetItem(int index) = 0;
    virtual int GetCount() const = 0;
};

// The usual collection: an owned list of T, cleared before each load.
template <class T>
class TConjunto : public TConjuntoBaseClass {
public:
    ~TConjunto() override { Items.clear(); }
    int Clear() override {
        int n = static_cast<int>(Items.size());
        Items.clear();
        return n;
    }
    T *GetItem(int index) override { return Items.at(static_cast<std::size_t>(index)).get(); }
    int GetCount() const override { return static_cast<int>(Items.size()); }
    T &Add(std::unique_ptr<T> item) {
        Items.push_back(std::move(item));
        return *Items.back();
    }

protected:
    // The load convention of a collection: clear, run the query, one item per
    // row loaded with SetDatos, close. Returns the number of items.
    template <class Make = std::unique_ptr<T> (*)()>
    int LoadRows(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params = {},
                 Make make = [] { return std::make_unique<T>(); }) {
        Clear();
        framework::SetSql(q, sql, params);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            std::unique_ptr<T> item = make();
            item->SetDatos(q);
            Items.push_back(std::move(item));
        }
        q.close();
        return GetCount();
    }

    std::vector<std::unique_ptr<T>> Items;
};
