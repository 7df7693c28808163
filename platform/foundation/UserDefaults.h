#pragma once
// Key-value settings kept across launches: one JSON file per store in the config folder
// (standard store "standard.json", a named store "<name>.json"). Values stay in memory until
// synchronize() writes the file atomically; a damaged file is set aside and read as empty.
// Thread-safe.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class UserDefaults {
public:
    // The process-wide standard store and the store of a named suite, opened on first use.
    static std::shared_ptr<UserDefaults> standard();
    static std::shared_ptr<UserDefaults> suite(const std::string& name);
    // Forgets the opened stores, so the next call reads the files again from the current config
    // folder (tests point XDG_CONFIG_HOME at a temporary folder first).
    static void resetAll();

    // A store on an explicit file.
    explicit UserDefaults(std::string path);

    bool contains(const std::string& key) const;
    // The "...ForKey" readers give 0 / false / 0.0 when the key is absent;
    // the "...Value" readers keep absent apart from zero.
    std::optional<int64_t> integerValue(const std::string& key) const;
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const { return integerValue(key).value_or(0); }
    bool boolForKey(const std::string& key) const { return boolValue(key).value_or(false); }
    double doubleForKey(const std::string& key) const { return doubleValue(key).value_or(0.0); }
    // A string value; nullopt when absent or not a string.
    std::optional<std::string> stringForKey(const std::string& key) const;

    void setInteger(int64_t value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the file when something changed since the last write: temp file, fsync, rename.
    // False when the write failed (the values stay in memory and the next call retries).
    bool synchronize();

    const std::string& path() const { return path_; }

private:
    void load();
    void set(const std::string& key, nlohmann::json value);

    mutable std::mutex mutex_;
    std::string path_;
    nlohmann::json values_;
    bool dirty_ = false;
};

}  // namespace platform
