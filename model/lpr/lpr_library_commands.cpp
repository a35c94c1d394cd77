/*
 * Registers every LPR management command class with the command mapping, so that frames bearing
 * these names can be decoded into objects and encoded back. Each call below is one class, and the
 * calls run one after another with no catching.
 */
#include "model/lpr/lpr_library_commands.h"

#include "core/protocol/command_mapping.h"
#include "model/lpr/lpr_configuration_commands.h"
#include "model/lpr/lpr_event_commands.h"
#include "model/lpr/lpr_list_commands.h"
#include "model/lpr/lpr_plate_commands.h"
#include "model/lpr/lpr_query_commands.h"

namespace ostravix {

// Because a name registered already raises, calling this twice in one process stops on the first
// class.
void RegisterLPRLibraryCommands() {
  // Configuration commands, mostly as request and answer pairs: a Get command followed by the
  // class that carries its answer.
  RegisterCommCommand<TCommCommandGetLPRConfigurationList>();
  RegisterCommCommand<TCommCommandLPRConfigurationList>();
  RegisterCommCommand<TCommCommandGetLPRConfigurationDataList>();
  RegisterCommCommand<TCommCommandLPRConfigurationDataList>();
  RegisterCommCommand<TCommCommandGetLPRConfiguration>();
  RegisterCommCommand<TCommCommandLPRConfiguration>();
  // Storing, deleting and the OK answer for configurations, then the setters for activity,
  // operation scheduling and object rights.
  RegisterCommCommand<TCommCommandSetLPRConfiguration>();
  RegisterCommCommand<TCommCommandDelLPRConfigurations>();
  RegisterCommCommand<TCommCommandLPRConfigurationOK>();
  RegisterCommCommand<TCommCommandSetLPRConfigurationActive>();
  RegisterCommCommand<TCommCommandSetLPRConfigurationOperationScheduling>();
  RegisterCommCommand<TCommCommandSetLPRConfigurationObjectsRights>();
  // Status, camera list and camera connection data, each as a request followed by its answer.
  RegisterCommCommand<TCommCommandGetLPRConfigurationStatus>();
  RegisterCommCommand<TCommCommandLPRConfigurationStatus>();
  RegisterCommCommand<TCommCommandGetLPRConfigurationCameraList>();
  RegisterCommCommand<TCommCommandLPRConfigurationCameraList>();
  RegisterCommCommand<TCommCommandGetLPRConfigurationCameraConnectionData>();
  RegisterCommCommand<TCommCommandLPRConfigurationCameraConnectionData>();
  // Real-time monitoring: the request, its response and the data frames that follow it.
  RegisterCommCommand<TCommCommandSetLPRConfigurationRealTimeMonitor>();
  RegisterCommCommand<TCommCommandSetLPRConfigurationRealTimeMonitorResponse>();
  RegisterCommCommand<TCommCommandLPRConfigurationRealTimeMonitorData>();
  // Network names, then the query commands: search completion and plate data with its response and
  // error.
  RegisterCommCommand<TCommCommandGetLPRNetworkNames>();
  RegisterCommCommand<TCommCommandLPRNetworkNames>();
  RegisterCommCommand<TCommCommandLPRQuerySearchComplete>();
  RegisterCommCommand<TCommCommandLPRQueryLicensePlateData>();
  RegisterCommCommand<TCommCommandLPRQueryLicensePlateDataResponse>();
  RegisterCommCommand<TCommCommandLPRQueryLicensePlateDataError>();
  // Plate list commands; the configuration options commands are interleaved with them here and are
  // kept in this order.
  RegisterCommCommand<TCommCommandDelLPRLists>();
  RegisterCommCommand<TCommCommandSetLPRList>();
  RegisterCommCommand<TCommCommandGetLPRListList>();
  RegisterCommCommand<TCommCommandLPRListList>();
  RegisterCommCommand<TCommCommandGetLPRList>();
  RegisterCommCommand<TCommCommandLPRList>();
  RegisterCommCommand<TCommCommandLPRListOK>();
  RegisterCommCommand<TCommCommandLPRListAddLicensePlate>();
  RegisterCommCommand<TCommCommandLPRListRemoveLicensePlate>();
  RegisterCommCommand<TCommCommandSetLPRConfigurationOptions>();
  RegisterCommCommand<TCommCommandGetLPRListLicensePlates>();
  RegisterCommCommand<TCommCommandLPRListLicensePlates>();
  RegisterCommCommand<TCommCommandGetLPRConfigurationOptions>();
  RegisterCommCommand<TCommCommandLPRConfigurationOptions>();
  RegisterCommCommand<TCommCommandLPRConfigurationOptionsOK>();
  // Event commands: listing, reading, storing, deleting and the OK answer.
  RegisterCommCommand<TCommCommandGetLPREvents>();
  RegisterCommCommand<TCommCommandLPREvents>();
  RegisterCommCommand<TCommCommandGetLPREvent>();
  RegisterCommCommand<TCommCommandSetLPREvent>();
  RegisterCommCommand<TCommCommandLPREvent>();
  RegisterCommCommand<TCommCommandDelLPREvents>();
  RegisterCommCommand<TCommCommandLPREventOK>();
  // Plate commands, including import from a file and the category group commands that follow.
  RegisterCommCommand<TCommCommandGetLPRPlateNames>();
  RegisterCommCommand<TCommCommandLPRPlateNames>();
  RegisterCommCommand<TCommCommandGetLPRPlatesDataList>();
  RegisterCommCommand<TCommCommandGetLPRPlate>();
  RegisterCommCommand<TCommCommandLPRPlate>();
  RegisterCommCommand<TCommCommandSetLPRPlate>();
  RegisterCommCommand<TCommCommandLPRPlateImportFromFile>();
  RegisterCommCommand<TCommCommandLPRPlatesDataList>();
  RegisterCommCommand<TCommCommandDelLPRPlates>();
  RegisterCommCommand<TCommCommandGetLPRPlateCategoryGroupByCategoryText>();
  RegisterCommCommand<TCommCommandLPRPlateCategoryGroupByCategoryText>();
  RegisterCommCommand<TCommCommandLPRPlateOK>();
  RegisterCommCommand<TCommCommandGetLPRPlateCategoryGroups>();
  RegisterCommCommand<TCommCommandLPRPlateCategoryGroups>();
  RegisterCommCommand<TCommCommandGetLPRPlateCategoryGroup>();
  RegisterCommCommand<TCommCommandLPRPlateCategoryGroup>();
  RegisterCommCommand<TCommCommandSetLPRPlateCategoryGroup>();
  RegisterCommCommand<TCommCommandDelLPRPlateCategoryGroups>();
  RegisterCommCommand<TCommCommandLPRPlateCategoryGroupOK>();
  RegisterCommCommand<TCommCommandSetLPRCategoryToPlate>();
  // The last ones: modifying a recognized plate with its OK answer, the speed metric configuration
  // and setting the configurations' events.
  RegisterCommCommand<TCommCommandModifyRecognizedLPRPlate>();
  RegisterCommCommand<TCommCommandModifyRecognizedLPRPlateOK>();
  RegisterCommCommand<TCommCommandServerLPRSpeedMetricConfig>();
  RegisterCommCommand<TCommCommandSetLPRConfigurationsEvents>();
}

}  // namespace ostravix
