// Test helpers for the LPR session protocol: payloads with no field at its default, and the
// check that a plate came back as sent (its picture within JPEG tolerance).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "model/lpr/lpr_engine_settings.h"
#include "model/lpr/lpr_license_plate_data.h"
#include "model/lpr/lpr_server_types.h"
#include "model/tests/server_info_sample.h"
#include "video/tests/test_pictures.h"

namespace ostravix {

// A 320 x 240 quadrant picture with a two-character recognition.
inline std::unique_ptr<TLPRLicensePlateData> SamplePlate() {
  auto plate = std::make_unique<TLPRLicensePlateData>();
  plate->DateTime = TDateTime(45123.5);
  plate->LicensePlate = "AB";
  plate->Data.LicensePlate = "AB";
  plate->Data.Coordinates = {10, 20, 90, 20, 90, 50, 10, 50};
  plate->Data.Tips = {TLPRPlateChar{{10, 20, 40, 20, 40, 50, 10, 50}, 1, 2, 'A', 97},
                      TLPRPlateChar{{50, 20, 90, 20, 90, 50, 50, 50}, 1, 2, 'B', 88}};
  plate->Data.Country = "BR";
  plate->Data.Speed = 62;
  plate->Picture = test::QuadrantPicture(320, 240);
  return plate;
}

// What a reader must get back from SamplePlate: everything equal, the picture near.
inline void ExpectSamplePlate(const TLPRLicensePlateData& plate) {
  const auto sent = SamplePlate();
  EXPECT_EQ(plate.DateTime, sent->DateTime);
  EXPECT_EQ(plate.LicensePlate, sent->LicensePlate);
  EXPECT_EQ(plate.Data, sent->Data);
  ASSERT_EQ(plate.Picture.BitCount(), 24);
  ASSERT_EQ(plate.Picture.Width(), 320);
  ASSERT_EQ(plate.Picture.Height(), 240);
  for (int y : {60, 180}) {
    for (int x : {80, 240}) {
      EXPECT_TRUE(test::Near(test::PixelAt(plate.Picture, x, y), test::QuadrantColour(x, y, 320, 240), 24))
          << x << "," << y;
    }
  }
}

// NeuralLabs settings with two regions and a changed group.
inline std::unique_ptr<TLPRConfigurationDataNeuralLabs> SampleNeuralLabs() {
  auto settings = std::make_unique<TLPRConfigurationDataNeuralLabs>();
  settings->SetDefaults();
  settings->Image.Resize.Width = 640;
  settings->CountryList = {{76, "Brasil"}, {620, "Portugal"}};
  return settings;
}

inline TLPRServerConfig SampleLPRServerConfig() {
  TLPRServerConfig config;
  config.General = {"Rede LPR", "s3cret", true};
  config.TCP.Port = 8611;
  config.TCP.SSL = {true, 8411, "HIGH:!aNULL", "X25519", sslVerTLS1_2, sslVerTLS1_3};
  config.Sensors = {3, 5};
  return config;
}

}  // namespace ostravix
