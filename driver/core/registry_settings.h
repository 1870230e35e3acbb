// The stored trace switch: one text value three keys below "Software" in the machine's settings
// (the registry on Windows, the settings file elsewhere), with every failing call reported to the
// trace log in the system's own words.
#pragma once

namespace tamrisk {

// What AccessRegistrySetting does with the value.
constexpr int kSettingRead = 0;   // read it; a value that cannot be read is replaced by the default
constexpr int kSettingWrite = 1;  // store the text in buffer
// Any other mode only opens or creates the keys.

// Where the driver keeps its trace switch.
constexpr const char* kSettingsGroup = "Corvantis";
constexpr const char* kTraceValueName = "Gerar Log";

// Opens "Software", creates or opens group\application\version below it and reads or stores the
// value name there. Read: buffer (size bytes) receives the stored text, always zero-terminated;
// when the read fails, default_text (cut to the buffer) is put in buffer and stored at once, and
// the result is that of the store. Write: the zero-terminated text in buffer is stored. Every
// key opened is closed again. Key creation, reads and stores are traced whatever the trace switch
// says. Returns true on success.
bool AccessRegistrySetting(const char* group, const char* application, const char* version,
                           const char* value_name, char* buffer, const char* default_text, int size,
                           int mode);

// Writes one trace event for a failed call: its code and label, then the system's message text
// for the code. Returns code; a code of 0 writes nothing.
long ReportRegistryError(long code, const char* label);

// The trace switch as stored: on when the stored text begins with '1'; off when it does not or
// cannot be read.
bool ReadStoredTraceSwitch();
// Stores "1" or "0"; a failure has been reported to the trace log and is not returned.
void StoreTraceSwitch(bool on);

}  // namespace tamrisk
