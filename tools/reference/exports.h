// What the layout table does not say about an export: what it is for, what its parameters mean,
// which frame field each parameter fills, and the results beyond the common ones. The widths,
// formats, offsets and exchange arguments come from the layout table, so they cannot drift.
#pragma once

namespace reference {

constexpr int kNotInFrame = -1;  // a parameter that fills no field (a path, a section, a buffer)

struct Parameter {
  const char* name;     // as in tamrisk.h
  const char* meaning;  // what the caller puts there, with an example in the printer's format
  int field;            // index of the field it fills in the export's layout row, or kNotInFrame
};

enum class Family { kLifecycle, kSale, kDocument, kCapture, kCheck };

struct ExportNotes {
  const char* name;
  Family family;
  const char* purpose;
  const char* code;  // the layout row's code, or null for an export that sends no frame
  int parameter_count;
  Parameter parameters[16];
  const char* frame_note;  // how the export builds its frame beyond the field rules, or null
  const char* results;     // results beyond the common ones, or null
};

extern const ExportNotes kExports[];
extern const int kExportCount;

}  // namespace reference
