#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

// A static catalogue of rows of type T, keyed by "Group:name". T supplies the
// rows: T::InitData() fills the catalogue (through insert) and returns at once
// while it is still built for the current language.
template <class T>
class ConfigDataTemplate {
public:
    // The row for `key`, or null. Asking for a missing key leaves nothing
    // behind, so a later exists() or group listing never meets a null row.
    static T* Tem(const std::string& key) {
        T::InitData();
        auto found = mapdata.find(key);
        return found == mapdata.end() ? nullptr : found->second.get();
    }

    static bool exists(const std::string& key) {
        T::InitData();
        return mapdata.find(key) != mapdata.end();
    }

    // Every row of `group` ("General" or "General:"), in key order. The list
    // is also kept in `arr` until the next call; callers get their own copy.
    static std::vector<T*> Lis(const std::string& group) {
        T::InitData();
        std::string prefix = group;
        if (prefix.empty() || prefix.back() != ':') prefix += ':';
        arr.clear();
        for (auto it = mapdata.lower_bound(prefix);
             it != mapdata.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
            arr.push_back(it->second.get());
        return arr;
    }

    static size_t size() {
        T::InitData();
        return mapdata.size();
    }

    // First definition wins: false (and the row dropped) when the key is taken.
    static bool insert(std::unique_ptr<T> row) {
        const std::string key = row->key;
        return mapdata.emplace(key, std::move(row)).second;
    }

    // Drops every row; the next access builds the catalogue again.
    static void clear() {
        arr.clear();
        mapdata.clear();
        lastLoadLanguage.clear();
        isInstance = false;
    }

    inline static std::map<std::string, std::unique_ptr<T>> mapdata;
    inline static std::vector<T*> arr;
    inline static std::string lastLoadLanguage;
    inline static bool isInstance = false;
};
