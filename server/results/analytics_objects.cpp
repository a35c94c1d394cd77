/*
 * Writes and reads one tracked object's block and orders object lists by ID. SaveParams writes the
 * fields in the block's fixed order. LoadParams reads the plain values first, then the rectangle,
 * the trail and the optional property list. It then turns the older format's separate speed, area,
 * height and classification entries into properties. Assign copies every field, and the property
 * list is copied through its own Assign.
 */
#include "server/results/analytics_objects.h"

#include <exception>

#include "core/serialization/point_array.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {
namespace {

// The String of that name when the block has one of that type.
const String* FindString(TCommParams& Params, std::string_view Name) {
  // The dynamic_cast gives null both for a null result from LocateParam and for a parameter of
  // another type, so a mistyped entry counts as absent.
  const auto* param = dynamic_cast<const TCommParamString*>(Params.LocateParam(Name));
  return param != nullptr ? &param->Data : nullptr;
}

}  // namespace

void TAnalyticsObject::Assign(const TAnalyticsObject& Source) {
  // Returns at once on self-assignment so that Properties is never assigned onto itself.
  if (&Source == this) return;
  ID = Source.ID;
  Position = Source.Position;
  CustomColor = Source.CustomColor;
  Alarmed = Source.Alarmed;
  Trail = Source.Trail;
  Properties.Assign(Source.Properties);
}

bool TAnalyticsObject::SaveParams(TCommParams& Params) const {
  Params.CreateIntegerParam("ID", ID);
  Params.CreateBytesParam("Position", SerializeRecord(Position));
  Params.CreateIntegerParam("CustomColor", CustomColor);
  Params.CreateBooleanParam("Alarmed", Alarmed);
  Params.CreateBytesParam("Trail", SerializePointArray(Trail));
  Params.CreateBytesParam("Properties", Properties.Serialize());
  return true;
}

bool TAnalyticsObject::LoadParams(TCommParams& Params) {
  bool result = false;
  try {
    // ID has no default, so an ID that cannot be read goes to the catch and the load returns
    // False.
    ID = Params.ReadIntegerParam("ID");
    Alarmed = Params.ReadBooleanParam("Alarmed", true, false);
    CustomColor = Params.ReadIntegerParam("CustomColor", true, -1);
    // The && skips the trail when the rectangle fails, so result is True only when both load.
    result = DeserializeRecord(Position, Params.ReadBytesView("Position", true)) &&
             DeserializePointArray(Params.ReadBytesView("Trail", true), Trail);
    // Properties is optional: without it, the result from the rectangle and the trail stands.
    if (result && Params.ParamExists("Properties")) {
      result = Properties.Deserialize(Params.ReadBytesView("Properties"));
    }
    // This runs even when result is already False, and it adds to whatever the list holds. A block
    // with both Properties and legacy entries ends with both.
    ReadLegacyProperties(Params);
  } catch (const std::exception&) {
    // The load ends with the result reached so far.
  }
  return result;
}

void TAnalyticsObject::ReadLegacyProperties(TCommParams& Params) {
  if (const String* text = FindString(Params, "CalibratedSpeed")) {
    Properties.Add(TAnalyticsObjectProperty::Create(aopSpeed, *text));
  }
  if (const String* text = FindString(Params, "CalibratedArea")) {
    Properties.Add(TAnalyticsObjectProperty::Create(aopArea, *text));
  }
  if (const String* text = FindString(Params, "CalibratedHeight")) {
    Properties.Add(TAnalyticsObjectProperty::Create(aopHeight, *text));
  }
  // The classification is added only when the status is an Integer and the name is a String.
  const auto* status = dynamic_cast<const TCommParamInteger*>(Params.LocateParam("ClassificationStatus"));
  const String* name = FindString(Params, "ClassificationName");
  if (status != nullptr && name != nullptr) {
    Properties.Add(std::make_unique<TAnalyticsObjectPropertyClassification>(status->Data, *name));
  }
}

// A three-way compare on ID. For example, IDs 3 and 7 give -1, 7 and 3 give 1, and equal IDs give
// 0.
int TAnalyticsObjectsList::Compare(TAnalyticsObject* const& A, TAnalyticsObject* const& B) const {
  if (A->ID < B->ID) return -1;
  return A->ID > B->ID ? 1 : 0;
}

}  // namespace ostravix
