// The catalogues of supported device models: I/O devices (alarm input and output units) and
// media devices (cameras and video encoders), each model with its known firmware versions.
// Both are the shared template of devices/edge_server_models.h under their own names; the
// media catalogue also keeps an index of its models by name.
//
// Each catalogue is created empty when the libraries are initialized and freed when they
// are finalized (the deferred pairs below, registered from InitializeModelModules, I/O
// first); nothing in this system fills or reads them in between. Filling, sorting and
// searching them, the background load and the objects a media firmware version owns belong
// to the device drivers.
#pragma once

#include <cstdint>

#include "core/base/object_dictionary.h"
#include "core/serialization/enum_names.h"
#include "model/devices/edge_server_models.h"

namespace ostravix {

// The makers under which I/O device models are added.
QRV_ENUM(TIODeviceManufacturerType, uint8_t, iodmNone, iodmAviosys, iodmAxis, iodmBosch, iodmCodBox, iodmComm5,
         iodmCommbox, iodmCommVerge, iodmFiberSecurity, iodmFiberSensys, iodmGeneric, iodmHelper, iodmIPExtreme,
         iodmISSO, iodmMoxa, iodmMTW, iodmNSE, iodmOptex, iodmPenta, iodmPIDSPRO, iodmSTElectronics, iodmWarpTec);

struct TIODeviceCatalogue {};     // the tag of the I/O device catalogue
struct TMediaDeviceCatalogue {};  // the tag of the media device catalogue

using TIODeviceFirmwareInfo = TEdgeServerVersionInfo<TIODeviceCatalogue>;
using TIODeviceModel = TEdgeServerModel<TIODeviceCatalogue>;
using TIODeviceModelList = TEdgeServerModelList<TIODeviceCatalogue>;
using TIODeviceModelsManager = TEdgeServerModelsManager<TIODeviceCatalogue>;

using TFirmwareInfo = TEdgeServerVersionInfo<TMediaDeviceCatalogue>;
using TMediaDeviceModel = TEdgeServerModel<TMediaDeviceCatalogue>;
using TMediaDeviceModelList = TEdgeServerModelList<TMediaDeviceCatalogue>;

// Models by name, A-Z case ignored; the models belong to the catalogue's list.
class TMediaDeviceModelDic : public TStringIndexedObjectDictionary<TMediaDeviceModel> {
public:
  TMediaDeviceModelDic() : TStringIndexedObjectDictionary<TMediaDeviceModel>(false) {}
};

class TMediaDeviceModelsManager : public TGlobalCatalogue<TMediaDeviceModelsManager> {
public:
  TMediaDeviceModelsManager() = default;
  TMediaDeviceModelsManager(const TMediaDeviceModelsManager&) = delete;
  TMediaDeviceModelsManager& operator=(const TMediaDeviceModelsManager&) = delete;

  TMediaDeviceModelList& Models() { return models_; }
  const TMediaDeviceModelList& Models() const { return models_; }
  TMediaDeviceModelDic& ModelIndex() { return index_; }
  const TMediaDeviceModelDic& ModelIndex() const { return index_; }

private:
  TMediaDeviceModelList models_;
  TMediaDeviceModelDic index_;  // declared after the models it points into, so it goes first
};

// The process-wide catalogues; nullptr outside InitializeLibraries ... FinalizeLibraries.
inline TIODeviceModelsManager* IODeviceModels() { return TIODeviceModelsManager::Global(); }
inline TMediaDeviceModelsManager* MediaDeviceModels() { return TMediaDeviceModelsManager::Global(); }

// The deferred pairs. Freeing a catalogue never created does nothing.
inline void CreateIODeviceModels() { TIODeviceModelsManager::CreateGlobal(); }
inline void FreeIODeviceModels() { TIODeviceModelsManager::FreeGlobal(); }
inline void CreateMediaDeviceModels() { TMediaDeviceModelsManager::CreateGlobal(); }
inline void FreeMediaDeviceModels() { TMediaDeviceModelsManager::FreeGlobal(); }

}  // namespace ostravix
