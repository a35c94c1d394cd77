// Plate reads and engine settings arrive from LPR peers: any bytes must load or fail
// without a fault, a decoded picture must end inside its bitmap (which ends at a guard
// page, so a write past it faults even from the system's libjpeg), and what loads must
// write out again in a form that loads back the same.
#include <cstdlib>

#include "model/lpr/lpr_engine_settings.h"
#include "model/lpr/lpr_license_plate_data.h"
#include "platform/tests/guarded_pages.h"

namespace ostravix {
namespace {

bool Setup() {
  test::GuardBitmapPixels(2048);
  return true;
}

void LoadRecognition(std::span<const uint8_t> data) {
  TLPRCustomLicensePlateData recognition;
  if (!recognition.Deserialize(data)) return;
  TLPRCustomLicensePlateData again;
  if (!again.Deserialize(recognition.Serialize()) || !(again == recognition)) std::abort();
}

void LoadPlate(std::span<const uint8_t> data) {
  TLPRLicensePlateData plate;
  if (!plate.Deserialize(data)) return;
  const TFastDIB& picture = plate.Picture;
  if (picture.IsEmpty() || picture.IsTopDown() || picture.BitCount() != 24) std::abort();
  TLPRLicensePlateData again;
  if (!again.Deserialize(plate.Serialize())) std::abort();
  if (again.Picture.Width() != picture.Width() || again.Picture.Height() != picture.Height()) std::abort();
  if (!(again.DateTime == plate.DateTime) || again.LicensePlate != plate.LicensePlate) std::abort();
  if (!(again.Data == plate.Data)) std::abort();
}

void LoadSettings(int32_t engineType, std::span<const uint8_t> data) {
  const auto settings = TCustomLPRConfigurationData::Create(engineType);
  if (!settings->Deserialize(data)) return;
  const TBytes bytes = settings->Serialize();
  const auto again = TCustomLPRConfigurationData::Create(engineType);
  if (!again->Deserialize(bytes) || again->Serialize() != bytes) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  static const bool ready = Setup();
  (void)ready;
  const std::span<const uint8_t> input(data, size);
  LoadRecognition(input);
  LoadPlate(input);
  for (int32_t engineType : {lprNone, lprCarmen, lprNeuralLabs, lprOpenALPR}) LoadSettings(engineType, input);
  return 0;
}
