// Users, user groups and their system-wide rights, client features and policies; the users
// options of a server; the users of a Windows domain.
//
// Every record here travels by field list (core/serialization/record_serialization.h):
// field and value names are wire names, Booleans and enumerations travel as value names
// ("True", "utActiveDirectory"), date-times as Double, nested records as Bytes. Defaults are
// value-initialised: empty, 0, False, an enumeration's first value.
//
// Secrets travel in clear because peers expect them so: Senha, Fingerprints,
// TUserLoginOTP.Key and TUsersOptionsLDAP.Password. Nothing in this system stores or shows
// them; keep them out of any log or dump.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"

namespace ostravix {

// Two values in one byte, ordinals 0 and 1. As a record field it travels by value name, and
// tdConceder, the first value, is what a value-initialised member holds.
QRV_ENUM(TTipoAcaoUsers, uint8_t, tdConceder, tdNegar);
// The kinds of per-object rights.
QRV_ENUM(TUserRightType, uint8_t, urNone, urMaps, urGlobalEvents, urAnalyticsConfigurations, urLPRConfigurations,
         urCameraPlayback, urCameraLiveView, urCameraLiveAudioListen, urCameraLiveAudioSpeak, urCameraPTZ,
         urWebPages, urOperationalMaps);
// The system-wide rights. The fields of TDireitosUsuario follow another order.
QRV_ENUM(TDireitoUsuario, uint8_t, tduNone, tduVideoExportacao, tduVideoMotionSearch, tduAudioOutputGroupsRegister,
         tduScreenViewsUser, tduScreenViewsPublic, tduCamerasConfig, tduCamerasStatus, tduLockPTZ,
         tduCreatePreset, tduCameraPrivacyMode, tduIODevicesRegistration, tduIODevicesStatus,
         tduAlertasContatosConfig, tduEventLogView, tduAlertasEventosManuais, tduAlarmsActivateOutput,
         tduVirtualMatrixUsage, tduVirtualMatrixJoin, tduServidorConfig, tduMonitoramentoServidor,
         tduAnalyticsConfigurationsConfig, tduAnalyticsConfigurationsStatus, tduAnalyticsReporting,
         tduLPRSettings, tduLPRConfigurationsStatus, tduLPRAllowRegistrationFromClient, tduLPRReporting,
         tduLPRModifyPlates, tduLogServidorVisualizacao, tduEstilosMosaicosConfig, tduUsuariosConfig,
         tduUsuariosAtividade, tduMapsConfig, tduGlobalEventsConfig, tduGlobalEventsTrigger, tduWebPagesConfig,
         tduScheduledEventsConfig, tduScheduledEventsStatus, tduReportAuthenticationVisualization,
         tduBookmarkRegistration, tduBookmarkView, tduBookmarkRemove, tduOperationalMapConfig,
         tduRecordingLockRegistration, tduRecordingLockRemove, tduRecordingLockView);
// The client features, one Boolean each in TRecursosUsuario.
QRV_ENUM(TRecursoUsuario, uint8_t, truGravacaoLocal, truScreenShot, truConfigDesabilitar, truForceFullScreen,
         truForceHideControls, truDisableContextMenus, truDisablePrintScreen, truNaoFechar, truNaoMinimizar,
         truBloquearEstacao);
// A user of the system's own database or of a Windows domain.
QRV_ENUM(TUserType, uint8_t, utQuorvane, utActiveDirectory);
// A single value, so every reason that can be carried is crWeakPassword, which is also the default
// of TCommCommandUserRequestChangePassword.Reason.
QRV_ENUM(TUserChangePasswordReason, uint8_t, crWeakPassword);
// Password, fingerprint reader, either, both.
QRV_ENUM(TUserAuthenticationMethod, uint8_t, amUsername, amVeltrim, amUsernameOrVeltrim, amUsernameAndVeltrim);
// Five positions, ordinals 0 to 4. wpTopLeft, the first, is what
// TUserOwnershipIdentificationWatermarkText.Position holds until it is set.
QRV_ENUM(TUserOwnershipIdentificationWatermarkTextPosition, uint8_t, wpTopLeft, wpTopRight, wpCenter, wpBottomLeft,
         wpBottomRight);
// adOk is the default of TCommCommandDomainUserDataList.Error. That command sends this value as an
// Integer ordinal rather than by value name, so adOk goes out as 0 and adError as 1.
QRV_ENUM(TActiveDirectoryError, uint8_t, adOk, adError);

struct TUserLoginRestrictions {
  // Schedule and IPs are only carried here: no code in these files parses the schedule bytes or
  // the address text.
  QRV_RECORD(TUserLoginRestrictions,
             QRV_F(Schedule),
             QRV_F(IPs));
  TBytes Schedule;
  String IPs;

  // Defaulted equality compares every member in declaration order, and every record below uses the
  // same form. A new member therefore joins the comparison at once, but it reaches the wire only
  // through the QRV_RECORD field list.
  bool operator==(const TUserLoginRestrictions&) const = default;
};

struct TUserLoginBlockAccountOnInvalidPass {
  // Attempts is an int32_t with no bound applied in this record, so zero or a negative count
  // passes through unchanged.
  QRV_RECORD(TUserLoginBlockAccountOnInvalidPass,
             QRV_F(Activate),
             QRV_F(Attempts));
  bool Activate = false;
  int32_t Attempts = 0;

  bool operator==(const TUserLoginBlockAccountOnInvalidPass&) const = default;
};

struct TUserLoginOptions {
  // The only field is itself a record, so on the wire BlockAccountOnInvalidPass is one Bytes value
  // holding that record's own field list.
  QRV_RECORD(TUserLoginOptions,
             QRV_F(BlockAccountOnInvalidPass));
  TUserLoginBlockAccountOnInvalidPass BlockAccountOnInvalidPass;

  bool operator==(const TUserLoginOptions&) const = default;
};

// One-time-password login; Key is a secret.
struct TUserLoginOTP {
  QRV_RECORD(TUserLoginOTP,
             QRV_F(Active),
             QRV_F(Key));
  bool Active = false;
  // Active and Key are independent: the record keeps a Key even while Active is False.
  String Key;

  bool operator==(const TUserLoginOTP&) const = default;
};

struct TDadosUsuarioOpcoes {
  QRV_RECORD(TDadosUsuarioOpcoes,
             QRV_F(NaoTrocarSenha),
             QRV_F(ContaBloqueada));
  bool NaoTrocarSenha = false;  // the user may not change the password
  bool ContaBloqueada = false;  // the account is blocked

  bool operator==(const TDadosUsuarioOpcoes&) const = default;
};

struct TDadosUsuarioExpiracao {
  QRV_RECORD(TDadosUsuarioExpiracao,
             QRV_F(Expira),
             QRV_F(DataExpiracao));
  // Expira and DataExpiracao are stored independently. DataExpiracao still travels, as a Double,
  // while Expira is False.
  bool Expira = false;
  TDateTime DataExpiracao;

  bool operator==(const TDadosUsuarioExpiracao&) const = default;
};

struct TUserDataActiveDirectory {
  QRV_RECORD(TUserDataActiveDirectory,
             QRV_F(Domain));
  // Domain is plain text, and this record ties it to no UserType, so a utQuorvane user can still
  // carry a Domain.
  String Domain;

  bool operator==(const TUserDataActiveDirectory&) const = default;
};

// The system-wide rights, one Boolean each, in the record's own order (not TDireitoUsuario's).
struct TDireitosUsuario {
  // The 46 fields match the 46 values after tduNone, which has no field. Fields 1 to 20
  // (VideoExportacao to MonitoramentoServidor) line up with ordinals 1 to 20, and then the orders
  // part. LogServidorVisualizacao is the 21st field while tduLogServidorVisualizacao has ordinal
  // 29. AnalyticsConfigurationsConfig is the 31st field against ordinal 21. From
  // ReportAuthenticationVisualization (39th field, ordinal 39) to the end they line up again.
  // Pairing the two by offset in the middle stretch would give the wrong rights.
  QRV_RECORD(TDireitosUsuario,
             QRV_F(VideoExportacao),
             QRV_F(VideoMotionSearch),
             QRV_F(AudioOutputGroupsRegister),
             QRV_F(ScreenViewsUser),
             QRV_F(ScreenViewsPublic),
             QRV_F(CamerasConfig),
             QRV_F(CamerasStatus),
             QRV_F(LockPTZ),
             QRV_F(CreatePreset),
             QRV_F(CameraPrivacyMode),
             QRV_F(IODevicesRegistration),
             QRV_F(IODevicesStatus),
             QRV_F(AlertasContatosConfig),
             QRV_F(EventLogView),
             QRV_F(AlertasEventosManuais),
             QRV_F(AlarmsActivateOutput),
             QRV_F(VirtualMatrixUsage),
             QRV_F(VirtualMatrixJoin),
             QRV_F(ServidorConfig),
             QRV_F(MonitoramentoServidor),
             QRV_F(LogServidorVisualizacao),
             QRV_F(EstilosMosaicosConfig),
             QRV_F(UsuariosConfig),
             QRV_F(UsuariosAtividade),
             QRV_F(MapsConfig),
             QRV_F(GlobalEventsConfig),
             QRV_F(GlobalEventsTrigger),
             QRV_F(WebPagesConfig),
             QRV_F(ScheduledEventsConfig),
             QRV_F(ScheduledEventsStatus),
             QRV_F(AnalyticsConfigurationsConfig),
             QRV_F(AnalyticsConfigurationsStatus),
             QRV_F(AnalyticsReporting),
             QRV_F(LPRSettings),
             QRV_F(LPRConfigurationsStatus),
             QRV_F(LPRAllowRegistrationFromClient),
             QRV_F(LPRReporting),
             QRV_F(LPRModifyPlates),
             QRV_F(ReportAuthenticationVisualization),
             QRV_F(BookmarkRegistration),
             QRV_F(BookmarkView),
             QRV_F(BookmarkRemove),
             QRV_F(OperationalMapConfig),
             QRV_F(RecordingLockRegistration),
             QRV_F(RecordingLockRemove),
             QRV_F(RecordingLockView));
  // Every right starts False, so a value-initialised record grants nothing.
  bool VideoExportacao = false;
  bool VideoMotionSearch = false;
  bool AudioOutputGroupsRegister = false;
  bool ScreenViewsUser = false;
  bool ScreenViewsPublic = false;
  bool CamerasConfig = false;
  bool CamerasStatus = false;
  bool LockPTZ = false;
  bool CreatePreset = false;
  bool CameraPrivacyMode = false;
  bool IODevicesRegistration = false;
  bool IODevicesStatus = false;
  bool AlertasContatosConfig = false;
  bool EventLogView = false;
  bool AlertasEventosManuais = false;
  bool AlarmsActivateOutput = false;
  bool VirtualMatrixUsage = false;
  bool VirtualMatrixJoin = false;
  bool ServidorConfig = false;
  bool MonitoramentoServidor = false;
  bool LogServidorVisualizacao = false;
  bool EstilosMosaicosConfig = false;
  bool UsuariosConfig = false;
  bool UsuariosAtividade = false;
  bool MapsConfig = false;
  bool GlobalEventsConfig = false;
  bool GlobalEventsTrigger = false;
  bool WebPagesConfig = false;
  bool ScheduledEventsConfig = false;
  bool ScheduledEventsStatus = false;
  bool AnalyticsConfigurationsConfig = false;
  bool AnalyticsConfigurationsStatus = false;
  bool AnalyticsReporting = false;
  bool LPRSettings = false;
  bool LPRConfigurationsStatus = false;
  bool LPRAllowRegistrationFromClient = false;
  bool LPRReporting = false;
  bool LPRModifyPlates = false;
  bool ReportAuthenticationVisualization = false;
  bool BookmarkRegistration = false;
  bool BookmarkView = false;
  bool BookmarkRemove = false;
  bool OperationalMapConfig = false;
  bool RecordingLockRegistration = false;
  bool RecordingLockRemove = false;
  bool RecordingLockView = false;

  bool operator==(const TDireitosUsuario&) const = default;
};

struct TUserClientFeatureInactivity {
  QRV_RECORD(TUserClientFeatureInactivity,
             QRV_F(InactivityLogout),
             QRV_F(InactivityTime));
  bool InactivityLogout = false;
  // InactivityTime is kept even while InactivityLogout is False, and this record applies no range
  // to it.
  int32_t InactivityTime = 0;

  bool operator==(const TUserClientFeatureInactivity&) const = default;
};

struct TUserClientFeatureLanguage {
  QRV_RECORD(TUserClientFeatureLanguage,
             QRV_F(ForceLanguage),
             QRV_F(LanguageID));
  bool ForceLanguage = false;
  String LanguageID;

  bool operator==(const TUserClientFeatureLanguage&) const = default;
};

struct TUserClientFeatureSettings {
  QRV_RECORD(TUserClientFeatureSettings,
             QRV_F(CustomSettings),
             QRV_F(SettingsData),
             QRV_F(IgnoreGroups));
  // SettingsData is opaque Bytes carried as is. Neither CustomSettings nor IgnoreGroups clears or
  // gates it here.
  bool CustomSettings = false;
  TBytes SettingsData;
  bool IgnoreGroups = false;

  bool operator==(const TUserClientFeatureSettings&) const = default;
};

// The client features.
struct TRecursosUsuario {
  // The first ten fields follow TRecursoUsuario value for value, for example truGravacaoLocal to
  // GravacaoLocal and truBloquearEstacao to BloquearEstacao. Inactivity, Language and Settings
  // have no enumeration value and travel as nested Bytes.
  QRV_RECORD(TRecursosUsuario,
             QRV_F(GravacaoLocal),
             QRV_F(ScreenShot),
             QRV_F(ConfigDesabilitar),
             QRV_F(ForceFullScreen),
             QRV_F(ForceHideControls),
             QRV_F(DisableContextMenus),
             QRV_F(DisablePrintScreen),
             QRV_F(NaoFechar),
             QRV_F(NaoMinimizar),
             QRV_F(BloquearEstacao),
             QRV_F(Inactivity),
             QRV_F(Language),
             QRV_F(Settings));
  bool GravacaoLocal = false;
  bool ScreenShot = false;
  bool ConfigDesabilitar = false;
  bool ForceFullScreen = false;
  bool ForceHideControls = false;
  bool DisableContextMenus = false;
  bool DisablePrintScreen = false;
  bool NaoFechar = false;
  bool NaoMinimizar = false;
  bool BloquearEstacao = false;
  TUserClientFeatureInactivity Inactivity;
  TUserClientFeatureLanguage Language;
  TUserClientFeatureSettings Settings;

  bool operator==(const TRecursosUsuario&) const = default;
};

struct TUserPolicyPTZ {
  QRV_RECORD(TUserPolicyPTZ,
             QRV_F(LockPriority));
  // LockPriority has no range in this record; any int32_t passes.
  int32_t LockPriority = 0;

  bool operator==(const TUserPolicyPTZ&) const = default;
};

struct TUserPolicyLiveView {
  QRV_RECORD(TUserPolicyLiveView,
             QRV_F(LimitSimultaneousCameraView),
             QRV_F(SimultaneousCameras));
  bool LimitSimultaneousCameraView = false;
  int32_t SimultaneousCameras = 0;

  bool operator==(const TUserPolicyLiveView&) const = default;
};

struct TUserPolicyMediaPlayback {
  QRV_RECORD(TUserPolicyMediaPlayback,
             QRV_F(RestrictPlayback),
             QRV_F(RestrictMinutes));
  bool RestrictPlayback = false;
  int32_t RestrictMinutes = 0;

  bool operator==(const TUserPolicyMediaPlayback&) const = default;
};

struct TUserPolicyMediaExporting {
  QRV_RECORD(TUserPolicyMediaExporting,
             QRV_F(ForceEncryption));
  bool ForceEncryption = false;

  bool operator==(const TUserPolicyMediaExporting&) const = default;
};

struct TUserPolicyAccessLimit {
  QRV_RECORD(TUserPolicyAccessLimit,
             QRV_F(LimitSimultaneousLogin),
             QRV_F(SimultaneousLogin));
  bool LimitSimultaneousLogin = false;
  int32_t SimultaneousLogin = 0;

  bool operator==(const TUserPolicyAccessLimit&) const = default;
};

struct TUserPolicies {
  // IgnoreGroupPolicies is a plain flag beside five nested policy records. Each nested record
  // travels as its own Bytes value, so this list holds one Boolean and five Bytes.
  QRV_RECORD(TUserPolicies,
             QRV_F(IgnoreGroupPolicies),
             QRV_F(PTZ),
             QRV_F(LiveView),
             QRV_F(MediaPlayback),
             QRV_F(MediaExporting),
             QRV_F(AccessLimit));
  bool IgnoreGroupPolicies = false;
  TUserPolicyPTZ PTZ;
  TUserPolicyLiveView LiveView;
  TUserPolicyMediaPlayback MediaPlayback;
  TUserPolicyMediaExporting MediaExporting;
  TUserPolicyAccessLimit AccessLimit;

  bool operator==(const TUserPolicies&) const = default;
};

struct TUserOwnershipIdentificationWebCustomization {
  QRV_RECORD(TUserOwnershipIdentificationWebCustomization,
             QRV_F(Customized),
             QRV_F(Filename),
             QRV_F(Company));
  bool Customized = false;
  String Filename;
  String Company;

  bool operator==(const TUserOwnershipIdentificationWebCustomization&) const = default;
};

struct TUserOwnershipIdentificationWatermarkText {
  QRV_RECORD(TUserOwnershipIdentificationWatermarkText,
             QRV_F(Text),
             QRV_F(Color),
             QRV_F(Size),
             QRV_F(Position));
  String Text;
  int32_t Color = 0;  // a colour, as the 32-bit integer clients store
  int32_t Size = 0;
  TUserOwnershipIdentificationWatermarkTextPosition Position = wpTopLeft;

  bool operator==(const TUserOwnershipIdentificationWatermarkText&) const = default;
};

struct TUserOwnershipIdentificationWatermark {
  QRV_RECORD(TUserOwnershipIdentificationWatermark,
             QRV_F(UseWatermark),
             QRV_F(Text));
  // UseWatermark and Text are independent: Text keeps its content while the watermark is off.
  bool UseWatermark = false;
  TUserOwnershipIdentificationWatermarkText Text;

  bool operator==(const TUserOwnershipIdentificationWatermark&) const = default;
};

struct TUserOwnershipIdentification {
  QRV_RECORD(TUserOwnershipIdentification,
             QRV_F(WebCustomization),
             QRV_F(Watermark));
  TUserOwnershipIdentificationWebCustomization WebCustomization;
  TUserOwnershipIdentificationWatermark Watermark;

  bool operator==(const TUserOwnershipIdentification&) const = default;
};

// A user. Senha (the password) and Fingerprints are secrets.
struct TDadosUsuario {
  // Eighteen fields. Direitos, Recursos and Policies use the same record types that a group
  // carries under other wire names.
  QRV_RECORD(TDadosUsuario,
             QRV_F(Usuario),
             QRV_F(Senha),
             QRV_F(SalvarSenha),
             QRV_F(Descricao),
             QRV_F(Memo),
             QRV_F(UserType),
             QRV_F(LoginRestrictions),
             QRV_F(LoginOptions),
             QRV_F(LoginOTP),
             QRV_F(ContaOpcoes),
             QRV_F(ContaExpiracao),
             QRV_F(ActiveDirectory),
             QRV_F(Direitos),
             QRV_F(Recursos),
             QRV_F(Policies),
             QRV_F(OwnershipIdentification),
             QRV_F(AuthenticationMethod),
             QRV_F(Fingerprints));
  String Usuario;  // the login name
  String Senha;
  bool SalvarSenha = false;
  String Descricao;
  String Memo;
  TUserType UserType = utQuorvane;
  TUserLoginRestrictions LoginRestrictions;
  TUserLoginOptions LoginOptions;
  TUserLoginOTP LoginOTP;
  TDadosUsuarioOpcoes ContaOpcoes;
  TDadosUsuarioExpiracao ContaExpiracao;
  TUserDataActiveDirectory ActiveDirectory;
  TDireitosUsuario Direitos;
  TRecursosUsuario Recursos;
  TUserPolicies Policies;
  TUserOwnershipIdentification OwnershipIdentification;
  TUserAuthenticationMethod AuthenticationMethod = amUsername;
  // Fingerprints is opaque Bytes. Setting AuthenticationMethod to amUsername does not clear it.
  TBytes Fingerprints;

  // Equality includes Senha and Fingerprints, so two users that differ only in password or
  // fingerprints compare unequal.
  bool operator==(const TDadosUsuario&) const = default;
};

// A user group; Users names its members in a form the clients choose.
struct TUserGroupData {
  // Built from the same blocks as TDadosUsuario under other wire names: Rights is a
  // TDireitosUsuario (Direitos in a user) and ClientFeatures a TRecursosUsuario (Recursos in a
  // user). It has no login options, OTP, account options, expiry or secrets.
  QRV_RECORD(TUserGroupData,
             QRV_F(Group),
             QRV_F(Description),
             QRV_F(Users),
             QRV_F(LoginRestrictions),
             QRV_F(Rights),
             QRV_F(ClientFeatures),
             QRV_F(Policies));
  String Group;
  String Description;
  // Users is a single String, not a list. Nothing here splits it or checks it against
  // TDadosUsuario.Usuario.
  String Users;
  TUserLoginRestrictions LoginRestrictions;
  TDireitosUsuario Rights;
  TRecursosUsuario ClientFeatures;
  TUserPolicies Policies;

  bool operator==(const TUserGroupData&) const = default;
};

struct TUsersOptionsSecurity {
  QRV_RECORD(TUsersOptionsSecurity,
             QRV_F(EnforceStrongPasswords),
             QRV_F(ForceChangeWeakPassword),
             QRV_F(OTPCache),
             QRV_F(OTPCacheHours));
  bool EnforceStrongPasswords = false;
  bool ForceChangeWeakPassword = false;
  bool OTPCache = false;
  // OTPCacheHours stays as sent whatever OTPCache holds, and no range is applied to it.
  int32_t OTPCacheHours = 0;

  bool operator==(const TUsersOptionsSecurity&) const = default;
};

// Synchronization with a directory server; Password is a secret.
struct TUsersOptionsLDAP {
  QRV_RECORD(TUsersOptionsLDAP,
             QRV_F(Synchronization),
             QRV_F(Username),
             QRV_F(Password),
             QRV_F(Interval));
  bool Synchronization = false;
  String Username;
  String Password;
  // Interval is an int32_t with no bound in this record, and it is kept even while Synchronization
  // is False.
  int32_t Interval = 0;

  bool operator==(const TUsersOptionsLDAP&) const = default;
};

struct TUsersOptions {
  // Two nested records, so the options travel as two Bytes values. TCommCommandSetUsersOptions and
  // TCommCommandUsersOptions both carry this record whole as Data.
  QRV_RECORD(TUsersOptions,
             QRV_F(Security),
             QRV_F(LDAP));
  TUsersOptionsSecurity Security;
  TUsersOptionsLDAP LDAP;

  bool operator==(const TUsersOptions&) const = default;
};

struct TDomainUserData {
  QRV_RECORD(TDomainUserData,
             QRV_F(UserName),
             QRV_F(FullName),
             QRV_F(Description));
  // UserName is the only field the sort reads, through TDomainUserDataList::Compare. FullName and
  // Description never affect order.
  String UserName;
  String FullName;
  String Description;

  bool operator==(const TDomainUserData&) const = default;
};

// Users and groups in insertion order, each item by field list.
class TUserDataList : public TSerializableSimpleDataList<TDadosUsuario> {};
// Unlike TDomainUserDataList below, this list and TUserDataList add no Compare of their own.
class TUserGroupDataList : public TSerializableSimpleDataList<TUserGroupData> {};

// In insertion order; when sorted, by UserName ignoring case in every script.
class TDomainUserDataList : public TSerializableSimpleDataList<TDomainUserData> {
public:
  // Defined through CompareTextLocale on UserName alone. Entries that differ only in FullName or
  // Description, or only in the case of UserName, compare equal, so this method does not fix their
  // relative order after a sort.
  int Compare(const TDomainUserData& a, const TDomainUserData& b) const override;
};

}  // namespace ostravix
