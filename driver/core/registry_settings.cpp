#include "core/registry_settings.h"

#include <cstdio>
#include <cstring>

#include "core/driver_state.h"
#include "core/trace_log.h"
#include "platform/platform.h"

namespace tamrisk {

namespace {

// Labels and event lines are cut to these buffers, never overflowing them, whatever the length of
// the names and texts formatted into them.
constexpr size_t kLabelSize = 160;
constexpr size_t kEventSize = 192;
// The error line and the system's text go into one buffer and so into one write.
constexpr size_t kErrorEventSize = 640;

// The switch's read buffer and its stored texts.
constexpr int kSwitchReadSize = 10;
constexpr const char* kSwitchDefault = "0";

// The key levels below "Software", innermost last, with the labels of their closing calls. The
// labels are Windows-1252 text: "Aplica\xE7\xE3o" is "Aplicação".
constexpr int kLevels = 3;
constexpr const char* kCloseLabels[kLevels] = {"RegCloseKey Grupo", "RegCloseKey Aplica\xE7\xE3o",
                                               "RegCloseKey Versao"};

// snprintf that cuts: the buffer always ends in its zero, whatever the text's length.
template <typename... Args>
void Format(char* out, size_t size, const char* format, Args... args) {
  if (std::snprintf(out, size, format, args...) < 0) out[0] = '\0';
}

// One whole trace event of one piece, written whatever the trace switch says.
void RegistryEvent(const char* text) {
  FileHandle file = OpenTraceLog();
  TraceWrite(file, text, 0);
  TraceClose(file);
}

// The keys open so far: Software, then group, application and version.
struct OpenKeys {
  SettingsKey software = 0;
  SettingsKey levels[kLevels] = {};
};

// Closes the keys innermost first and then the root. Reported: each result with its label, as at
// the end of a successful access. Not reported: closing after a failure, whose report has been
// written already.
void CloseKeys(SettingsStore* store, const OpenKeys& keys, bool report) {
  for (int level = kLevels - 1; level >= 0; --level) {
    if (keys.levels[level] == 0) continue;
    const long code = store->CloseKey(keys.levels[level]);
    if (report) ReportRegistryError(code, kCloseLabels[level]);
  }
  if (keys.software != 0) {
    const long code = store->CloseKey(keys.software);
    if (report) ReportRegistryError(code, "RegCloseKey Software");
  }
  const long code = store->CloseRoot();
  if (report) ReportRegistryError(code, "RegCloseKey HKEY_LOCAL_MACHINE");
}

// Reads the value into buffer and makes sure that it ends in a zero inside the buffer: a value
// stored without its zero (possible in the registry) would otherwise leave the text open-ended.
long QueryText(SettingsStore* store, SettingsKey key, const char* name, char* buffer, int size) {
  uint32_t bytes = static_cast<uint32_t>(size);
  const long code = store->QueryValue(key, name, buffer, &bytes);
  if (code != 0) return code;
  const size_t count = bytes < static_cast<uint32_t>(size) ? bytes : static_cast<size_t>(size);
  if (std::memchr(buffer, '\0', count) == nullptr) {
    buffer[count < static_cast<size_t>(size) ? count : static_cast<size_t>(size) - 1] = '\0';
  }
  return 0;
}

}  // namespace

long ReportRegistryError(long code, const char* label) {
  if (code == 0) return 0;
  char event[kErrorEventSize];
  Format(event, sizeof(event), "\nErro de Acesso ao Registry [%ld]: %s\n", code,
         label != nullptr ? label : "");
  const size_t used = std::strlen(event);
  SettingsStore* store = ActivePlatform().settings;
  // The system's text follows in the same buffer, cut to what is left of it; without a text the
  // line alone is written.
  if (store == nullptr || used + 1 >= sizeof(event) ||
      !store->MessageText(code, event + used, sizeof(event) - used)) {
    event[used] = '\0';
  }
  RegistryEvent(event);
  return code;
}

bool AccessRegistrySetting(const char* group, const char* application, const char* version,
                           const char* value_name, char* buffer, const char* default_text, int size,
                           int mode) {
  SettingsStore* store = ActivePlatform().settings;
  if (store == nullptr || buffer == nullptr || group == nullptr || application == nullptr ||
      version == nullptr || value_name == nullptr) {
    return false;
  }
  if (mode == kSettingRead && size <= 0) return false;
  const char* names[kLevels] = {group, application, version};
  OpenKeys keys;
  char label[kLabelSize];
  char event[kEventSize];

  if (ReportRegistryError(store->OpenSoftware(&keys.software), "RegOpenKeyEx Software") != 0) {
    keys.software = 0;
    return false;
  }
  SettingsKey parent = keys.software;
  for (int level = 0; level < kLevels; ++level) {
    Format(label, sizeof(label), "RegCreateKeyEx %s", names[level]);
    bool created = false;
    SettingsKey key = 0;
    if (ReportRegistryError(store->CreateKey(parent, names[level], &key, &created), label) != 0) {
      CloseKeys(store, keys, false);
      return false;
    }
    keys.levels[level] = key;
    parent = key;
    if (created) {
      Format(event, sizeof(event), "\nCriada Chave Registry: [%s]", names[level]);
      RegistryEvent(event);
    }
  }
  const SettingsKey key = parent;

  bool store_value = mode == kSettingWrite;
  if (mode == kSettingRead) {
    Format(label, sizeof(label), "RegQueryValueEx [%s]", value_name);
    if (ReportRegistryError(QueryText(store, key, value_name, buffer, size), label) != 0) {
      Format(buffer, static_cast<size_t>(size), "%s", default_text != nullptr ? default_text : "");
      store_value = true;
    } else {
      Format(event, sizeof(event), "\nLeitura Entrada Registry: [%s=%s]", value_name, buffer);
      RegistryEvent(event);
    }
  }
  if (store_value) {
    Format(label, sizeof(label), "RegSetValueEx [%s=%s]", value_name, buffer);
    if (ReportRegistryError(store->SetValue(key, value_name, buffer), label) != 0) {
      CloseKeys(store, keys, false);
      return false;
    }
    Format(event, sizeof(event), "\nAtualizada Entrada Registry: [%s=%s]", value_name, buffer);
    RegistryEvent(event);
  }

  CloseKeys(store, keys, true);
  return true;
}

bool ReadStoredTraceSwitch() {
  char text[kSwitchReadSize];
  return AccessRegistrySetting(kSettingsGroup, kProductText, kVersionText, kTraceValueName, text,
                               kSwitchDefault, sizeof(text), kSettingRead) &&
         text[0] == '1';
}

void StoreTraceSwitch(bool on) {
  char text[2] = {on ? '1' : '0', '\0'};
  AccessRegistrySetting(kSettingsGroup, kProductText, kVersionText, kTraceValueName, text,
                        kSwitchDefault, sizeof(text), kSettingWrite);
}

}  // namespace tamrisk
