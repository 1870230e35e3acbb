// The settings store of the Win32 platform: the registry below HKEY_LOCAL_MACHINE\Software. Each
// call is one registry call; its result is the registry's own error code.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace tamrisk {

namespace {

// Querying and setting values and creating subkeys: the standard write rights together with the
// query-value right.
constexpr REGSAM kRights = KEY_WRITE | KEY_QUERY_VALUE;

HKEY AsKey(SettingsKey key) { return reinterpret_cast<HKEY>(key); }
SettingsKey OfKey(HKEY key) { return reinterpret_cast<SettingsKey>(key); }

class RegistrySettings : public SettingsStore {
 public:
  long OpenSoftware(SettingsKey* key) override {
    if (key == nullptr) return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    const LONG code = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, kRights, &opened);
    *key = code == ERROR_SUCCESS ? OfKey(opened) : 0;
    return code;
  }

  long CreateKey(SettingsKey parent, const char* name, SettingsKey* key, bool* created) override {
    if (key == nullptr) return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    DWORD disposition = 0;
    char key_class[] = "REG_SZ";
    const LONG code = RegCreateKeyExA(AsKey(parent), name, 0, key_class, REG_OPTION_NON_VOLATILE,
                                      kRights, nullptr, &opened, &disposition);
    *key = code == ERROR_SUCCESS ? OfKey(opened) : 0;
    if (created != nullptr) *created = code == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return code;
  }

  // The type of the value is not asked for: any value is read as text.
  long QueryValue(SettingsKey key, const char* name, char* buffer, uint32_t* size) override {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    DWORD bytes = *size;
    const LONG code = RegQueryValueExA(AsKey(key), name, nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(buffer), &bytes);
    *size = bytes;
    return code;
  }

  long SetValue(SettingsKey key, const char* name, const char* text) override {
    if (text == nullptr) return ERROR_INVALID_PARAMETER;
    const DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
    return RegSetValueExA(AsKey(key), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
  }

  long CloseKey(SettingsKey key) override { return RegCloseKey(AsKey(key)); }

  long CloseRoot() override { return RegCloseKey(HKEY_LOCAL_MACHINE); }

  // Read rights only, so that the port map can be read where the trace switch cannot be stored.
  long OpenKeyForReading(const char* path, SettingsKey* key) override {
    if (key == nullptr || path == nullptr) return ERROR_INVALID_PARAMETER;
    *key = 0;
    char full[512];
    const int length = std::snprintf(full, sizeof(full), "Software\\%s", path);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(full)) return ERROR_FILE_NOT_FOUND;
    HKEY opened = nullptr;
    const LONG code = RegOpenKeyExA(HKEY_LOCAL_MACHINE, full, 0, KEY_QUERY_VALUE, &opened);
    if (code == ERROR_SUCCESS) *key = OfKey(opened);
    return code;
  }

  // The system's text in the user's default language; no insert arguments are passed, so any
  // %1 of a text stays as it is.
  bool MessageText(long code, char* out, size_t size) override {
    if (out == nullptr || size == 0) return false;
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<char*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) {
      if (text != nullptr) LocalFree(text);
      return false;
    }
    const size_t kept = length < size - 1 ? length : size - 1;
    std::memcpy(out, text, kept);
    out[kept] = '\0';
    LocalFree(text);
    return true;
  }
};

}  // namespace

// Never destroyed: the driver may still close its keys during static destruction.
SettingsStore* Win32SettingsStore() {
  static RegistrySettings* store = new RegistrySettings;
  return store;
}

}  // namespace tamrisk
