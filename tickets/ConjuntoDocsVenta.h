#pragma once
// The sales documents open at a place (a table or a bar place). The set owns
// its documents and destroys them when it is cleared or destroyed.
#include <memory>
#include <vector>

class TDocumentoVenta;

class TConjuntoDocsVenta {
public:
    // Deletes a document through the type it was added with (the document
    // classes need not be complete here).
    using DocPtr = std::unique_ptr<TDocumentoVenta, void (*)(TDocumentoVenta *)>;

    TConjuntoDocsVenta() = default;
    TConjuntoDocsVenta(const TConjuntoDocsVenta &) = delete;
    TConjuntoDocsVenta &operator=(const TConjuntoDocsVenta &) = delete;
    ~TConjuntoDocsVenta() { Clear(); }

    // Destroys every document; returns how many there were.
    int Clear() {
        int n = GetCount();
        Docs.clear();
        return n;
    }
    int GetCount() const { return static_cast<int>(Docs.size()); }
    TDocumentoVenta *GetItem(int index) const { return Docs.at(static_cast<std::size_t>(index)).get(); }

    template <class T>
    T &Add(std::unique_ptr<T> doc) {
        T *p = doc.release();
        Docs.emplace_back(p, [](TDocumentoVenta *d) { delete static_cast<T *>(d); });
        return *p;
    }

private:
    std::vector<DocPtr> Docs;
};
