/*
 * Encodes and decodes the server's event list. Each TDadosEvento writes its own block, and
 * TListaEventos nests those blocks as numbered Bytes parameters after a count. An event's metadata
 * texts travel inside it as one packed string. Readers parse the input bytes and turn any
 * exception into false.
 */
#include "model/events/event_list.h"

#include <exception>
#include <string>

#include "core/serialization/comm_params.h"
#include "core/serialization/entry_count.h"
#include "core/serialization/field_strings.h"
#include "model/events/block_bytes.h"

namespace ostravix {

// Packing drops empty texts, so Items {"a", "", "b"} comes back from Deserialize as {"a", "b"}.
String TEventMetadata::Serialize() const { return PackStringList(Items); }

void TEventMetadata::Deserialize(std::string_view Value) { Items = UnpackStringList(Value); }

TBytes TDadosEvento::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateStringParam("NAM", NomeEvento);
    p.CreateIntegerParam("TYP", TipoEvento);
    p.CreateStringParam("IDE", ID);
    p.CreateStringParam("DTA", Metadata.Serialize());
  });
}

bool TDadosEvento::Deserialize(std::span<const uint8_t> Data) {
  try {
    TCommParams block;
    block.DeserializeBorrowed(Data.data(), Data.size());
    NomeEvento = block.ReadStringParam("NAM", true);
    ID = block.ReadStringParam("IDE", true);
    Metadata.Deserialize(block.ReadStringParam("DTA", true));
    // "TYP" is read last and is not optional, so if it is missing the three texts are already
    // stored when the load fails. The cast keeps the low 16 bits: 70000 becomes 4464.
    TipoEvento = static_cast<int16_t>(block.ReadIntegerParam("TYP"));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TBytes TListaEventos::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    // Event entries are numbered from 0 ("REC0"), unlike action item lists, which start at
    // "Item1".
    p.CreateIntegerParam("CO", static_cast<int32_t>(Eventos.size()));
    for (size_t i = 0; i < Eventos.size(); ++i) p.CreateBytesParam("REC" + std::to_string(i), Eventos[i].Serialize());
  });
}

bool TListaEventos::Deserialize(std::span<const uint8_t> Data) {
  // The list is cleared first, so a failure before the resize leaves it empty.
  Clear();
  try {
    TCommParams block;
    block.DeserializeBorrowed(Data.data(), Data.size());
    // Checked before sizing: each entry is a parameter of the same block.
    Eventos.resize(static_cast<size_t>(ReadEntryCount(block, "CO", true, 0)));
    for (size_t i = 0; i < Eventos.size(); ++i) {
      // A failed entry ends the load but keeps the list at its counted size, so the later entries
      // stay default-constructed.
      if (!Eventos[i].Deserialize(block.ReadBytesView("REC" + std::to_string(i)))) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
