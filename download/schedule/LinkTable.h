// Every link of a download by id. Ids are 0, 1, 2 ... in creation order and entries are
// never removed while a download runs, so a reference to a link stays valid for the
// threads that use it. The owner's lock guards every call.
#pragma once

#include "download/transfer/LinkItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class LinkTable {
public:
    LinkTable() = default;
    LinkTable(const LinkTable&) = delete;
    LinkTable& operator=(const LinkTable&) = delete;

    // A new link for [start, end] on url, not yet started; its id is the table's size.
    LinkItem& Add(const std::string& url, int64_t start, int64_t end, int attempts);
    // Only between downloads, when no link thread is left.
    void Clear() { links.clear(); }
    int Count() const { return static_cast<int>(links.size()); }
    LinkItem& At(int id) { return links.at(id); }
    const std::map<int, LinkItem>& All() const { return links; }
    std::map<int, LinkItem>& All() { return links; }

    // No link holds a transfer and no failed range waits to be moved; logs the first link
    // that is still busy.
    bool AllEnded() const;
    // Links that hold a transfer (and its thread and connection).
    int Busy() const;
    // The fastest link in state 0, 1 or 3 on another URL than exclude (a later link wins
    // only when strictly faster); null when none has a speed.
    const LinkItem* Fastest(const std::string* exclude) const;
    // Bytes of [start, end] that each mirror's links wrote.
    std::map<std::string, int64_t> BytesWrittenByUrl(int64_t start, int64_t end) const;
    // Kilobytes written by the links whose URL passes the test.
    double KilobytesWhere(const std::function<bool(const std::string&)>& test) const;

private:
    std::map<int, LinkItem> links;
};
