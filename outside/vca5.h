/* libVCA5Lib.so: our stand-in for the VCA analytics SDK "VCA5Lib.dll", for tests and
 * demonstration only; a real VCA SDK is not included. Shared by the library and by the code
 * that loads it.
 *
 * One channel per analysed camera: VCA5Open with an open record, configured with
 * VCA5Control, fed one picture per frame with VCA5Process, which writes XML metadata into
 * a VCA5_METADATA_SIZE-byte buffer, and closed with VCA5Close.
 *
 * Records are little-endian and laid out to the byte (sizes and offsets are checked
 * below). Booleans are int32_t: 1 true, 0 false. Names are UTF-8 ending in a zero byte.
 * A picture is width x height 24-bit pixels in R, G, B order, top row first, each row
 * padded to a multiple of 4 bytes; width and height are those of the open record.
 *
 * Every entry point copies what it is given, under one lock per channel, so a control call
 * may meet a VCA5Process of the same channel on another thread. Null pointers, unknown
 * channels and unknown codes are answered with 0 and change nothing. */
#ifndef OSTRAVIX_OUTSIDE_VCA5_H
#define OSTRAVIX_OUTSIDE_VCA5_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define VCA5_STATIC_ASSERT(e, m) static_assert(e, m)
#else
#define VCA5_STATIC_ASSERT(e, m) _Static_assert(e, m)
#endif

#define VCA5_LIBRARY "libVCA5Lib.so"
/* The only version VCA5Init accepts (hexadecimal 10400). */
#define VCA5_VERSION 66560u
#define VCA5_METADATA_SIZE 51200
#define VCA5_MAX_ZONE_POINTS 40
#define VCA5_MAX_TRACKED_CLASSES 22
#define VCA5_MAX_SUB_COUNTERS 20
#define VCA5_NAME_SIZE 256
/* "all" for the remove codes; "no rule" in a sub-counter. */
#define VCA5_ALL 4095u
#define VCA5_NO_RULE 65535u

/* VCA5Control codes. */
#define VCA5_ADD_ZONE 257u          /* p1: TVCAZoneRecord* */
#define VCA5_REMOVE_ZONES 258u      /* p1: VCA5_ALL */
#define VCA5_ADD_RULE 259u          /* p1: TVCARule* */
#define VCA5_REMOVE_RULES 260u      /* p1: VCA5_ALL */
#define VCA5_SET_CLOCK 262u         /* p1: TVCAClockRecord* */
#define VCA5_ADD_COUNTER 263u       /* p1: TVCACounter* */
#define VCA5_SET_COUNTER 266u       /* p1: counter id, p2: value */
#define VCA5_CALIBRATION 267u       /* p1: TVCACalibrationRecord*, p2: width, p3: height */
#define VCA5_ADD_CLASS 269u         /* p1: TVCAClassRecord* */
#define VCA5_REMOVE_CLASSES 270u    /* p1: VCA5_ALL */
#define VCA5_RETRIGGER_TIME 272u    /* p1: seconds */
#define VCA5_TAMPER 275u            /* p1: TVCATamperRecord* */
#define VCA5_SHAKE_CANCELLATION 277u /* p1: 1 or 0 */
#define VCA5_TRACKER 281u           /* p1: TVCATrackerRecord* */

/* Zone types and styles. */
#define VCA5_ZONE_DETECTION 1u
#define VCA5_ZONE_NON_DETECTION 3u
#define VCA5_STYLE_TRIPWIRE 1u
#define VCA5_STYLE_POLYGON 2u
#define VCA5_STYLE_OTHER 16u

/* Rule types (RuleType). */
#define VCA5_RULE_PRESENCE 1u
#define VCA5_RULE_ENTER 2u
#define VCA5_RULE_EXIT 3u
#define VCA5_RULE_APPEAR 4u
#define VCA5_RULE_DISAPPEAR 5u
#define VCA5_RULE_STOPPED 6u
#define VCA5_RULE_LOITERING 7u
#define VCA5_RULE_DIRECTION 8u
#define VCA5_RULE_SPEED 9u
#define VCA5_RULE_AREA 10u
#define VCA5_RULE_TAILGATING 11u
#define VCA5_RULE_ABANDONED 12u
#define VCA5_RULE_COUNTING_LINE_A 13u
#define VCA5_RULE_COUNTING_LINE_B 14u
#define VCA5_RULE_REMOVED 15u
#define VCA5_RULE_UNKNOWN 20u

/* Sub-counter kinds. */
#define VCA5_COUNT_INCREMENT 1u
#define VCA5_COUNT_DECREMENT 2u
#define VCA5_COUNT_INSTANT 8u

/* VCA5Open's record. The fixed values must be exactly these, or the open is refused. */
#define VCA5_OPEN_FIXED0 2u
#define VCA5_OPEN_FIXED1 17u
#define VCA5_OPEN_FIXED2 2500u
#define VCA5_OPEN_FIXED3 1u
typedef struct {
  uint32_t Fixed0;      /* 2 */
  uint32_t Fixed1;      /* 17 */
  uint32_t Resolution;  /* (Width & 4095) | ((Height & 4095) << 12) */
  uint32_t Fixed2;      /* 2500 */
  uint32_t Fixed3;      /* 1 */
  uint8_t EngineByte;   /* the caller's own value */
  uint8_t Reserved1[63];
  uint16_t Left;        /* 0 */
  uint16_t Top;         /* 0 */
  uint16_t Width;
  uint16_t Height;
  uint8_t Reserved2[52];
} TVCAOpenRecord;

typedef struct {
  uint16_t X; /* 0..65535 across the picture */
  uint16_t Y;
} TVCAPoint;

typedef struct {
  uint16_t ZoneId;
  uint16_t ZoneType;  /* VCA5_ZONE_... */
  uint16_t ZoneStyle; /* VCA5_STYLE_...; a polygon's last point repeats its first */
  uint16_t Reserved;
  uint32_t PointCount; /* at most VCA5_MAX_ZONE_POINTS */
  TVCAPoint Points[VCA5_MAX_ZONE_POINTS];
  char Name[VCA5_NAME_SIZE];
} TVCAZoneRecord;

/* The rule data, by rule type. */
typedef struct {
  uint32_t TimeThreshold; /* seconds */
  uint16_t ZoneID;
  uint16_t Flags;
} TVCARuleTimer;
typedef struct {
  int16_t StartAngle; /* tenths of a degree */
  int16_t FinishAngle;
} TVCARuleDirection;
typedef struct {
  uint16_t SpeedLo;
  uint16_t SpeedUp;
} TVCARuleSpeed;
typedef struct {
  uint16_t AreaLo;
  uint16_t AreaUp;
} TVCARuleArea;
typedef struct {
  uint32_t CalibrationWidth;
  uint32_t ShadowFilterEnabled;
} TVCARuleLineCounter;
typedef struct {
  uint32_t ColBin;
  uint32_t Threshold;
} TVCARuleColorSig;

typedef union {
  TVCARuleTimer Timer;
  TVCARuleDirection Direction;
  TVCARuleSpeed Speed;
  TVCARuleArea Area;
  TVCARuleLineCounter LineCounter;
  TVCARuleColorSig ColorSig;
  uint8_t Bytes[256];
} TVCARuleDataEx;

typedef struct {
  uint32_t RuleID;
  uint16_t RuleType;     /* VCA5_RULE_... */
  uint16_t TotalTrkObjs; /* entries used in TrkObjs */
  uint8_t TrkObjs[VCA5_MAX_TRACKED_CLASSES]; /* class id (6 bits), + 64 to exclude it */
  uint16_t ZoneId;
  TVCARuleDataEx RuleDataEx;
  char RuleName[VCA5_NAME_SIZE];
  uint8_t Reserved[64];
} TVCARule;

typedef struct {
  uint16_t Kind;   /* VCA5_COUNT_... */
  uint16_t RuleId; /* VCA5_NO_RULE for none */
} TVCASubCounter;

typedef struct {
  uint16_t CounterId;
  uint16_t NumSubCounters;
  TVCASubCounter SubCounters[VCA5_MAX_SUB_COUNTERS];
  char CounterName[VCA5_NAME_SIZE];
} TVCACounter;

typedef struct {
  uint16_t ClsObjectId;
  uint16_t AreaLo;
  uint16_t AreaUp;
  uint16_t SpeedLo;
  uint16_t SpeedUp;
  char Name[VCA5_NAME_SIZE];
} TVCAClassRecord;

typedef struct {
  float Height;
  float Tilt;
  float Roll;
  float FieldOfView;
  uint32_t Fixed; /* 2 */
  uint32_t HeightUnits;
  uint32_t SpeedUnits;
  float Pan;
} TVCACalibrationRecord;

typedef struct {
  uint32_t Enabled;
  uint32_t TamperTime;        /* seconds */
  uint32_t TamperAreaPercent; /* of the picture */
  uint32_t Reserved;
  uint32_t ChangeLights;
} TVCATamperRecord;

typedef struct {
  uint32_t MinimumObjectSize; /* pixels */
  uint32_t ObjectHoldOnTime;
  uint32_t AbandonedRemoved;
  uint32_t ObjectTracking;
  uint32_t Reserved1;
  uint32_t CountingLine;
  uint32_t Reserved2;
  uint32_t DetectionPoint;
} TVCATrackerRecord;

typedef struct {
  uint32_t Seconds; /* since 1970-01-01, local time */
  uint32_t Reserved;
} TVCAClockRecord;

VCA5_STATIC_ASSERT(sizeof(TVCAOpenRecord) == 144, "open record");
VCA5_STATIC_ASSERT(offsetof(TVCAOpenRecord, EngineByte) == 20, "open record");
VCA5_STATIC_ASSERT(offsetof(TVCAOpenRecord, Left) == 84, "open record");
VCA5_STATIC_ASSERT(offsetof(TVCAOpenRecord, Width) == 88, "open record");
VCA5_STATIC_ASSERT(offsetof(TVCAOpenRecord, Height) == 90, "open record");
VCA5_STATIC_ASSERT(sizeof(TVCAZoneRecord) == 428, "zone record");
VCA5_STATIC_ASSERT(offsetof(TVCAZoneRecord, PointCount) == 8, "zone record");
VCA5_STATIC_ASSERT(offsetof(TVCAZoneRecord, Points) == 12, "zone record");
VCA5_STATIC_ASSERT(offsetof(TVCAZoneRecord, Name) == 172, "zone record");
VCA5_STATIC_ASSERT(sizeof(TVCARuleDataEx) == 256, "rule data");
VCA5_STATIC_ASSERT(sizeof(TVCARule) == 608, "rule");
VCA5_STATIC_ASSERT(offsetof(TVCARule, TrkObjs) == 8, "rule");
VCA5_STATIC_ASSERT(offsetof(TVCARule, ZoneId) == 30, "rule");
VCA5_STATIC_ASSERT(offsetof(TVCARule, RuleDataEx) == 32, "rule");
VCA5_STATIC_ASSERT(offsetof(TVCARule, RuleName) == 288, "rule");
VCA5_STATIC_ASSERT(offsetof(TVCARule, Reserved) == 544, "rule");
VCA5_STATIC_ASSERT(sizeof(TVCACounter) == 340, "counter");
VCA5_STATIC_ASSERT(offsetof(TVCACounter, SubCounters) == 4, "counter");
VCA5_STATIC_ASSERT(offsetof(TVCACounter, CounterName) == 84, "counter");
VCA5_STATIC_ASSERT(sizeof(TVCAClassRecord) == 266, "class record");
VCA5_STATIC_ASSERT(offsetof(TVCAClassRecord, Name) == 10, "class record");
VCA5_STATIC_ASSERT(sizeof(TVCACalibrationRecord) == 32, "calibration record");
VCA5_STATIC_ASSERT(offsetof(TVCACalibrationRecord, Fixed) == 16, "calibration record");
VCA5_STATIC_ASSERT(offsetof(TVCACalibrationRecord, Pan) == 28, "calibration record");
VCA5_STATIC_ASSERT(sizeof(TVCATamperRecord) == 20, "tamper record");
VCA5_STATIC_ASSERT(sizeof(TVCATrackerRecord) == 32, "tracker record");
VCA5_STATIC_ASSERT(sizeof(TVCAClockRecord) == 8, "clock record");

/* 1 for VCA5_VERSION, else 0. */
int32_t VCA5Init(uint32_t version);
/* Opens a channel: 0 for an id already open, a null record, fixed values other than the
 * ones above, a resolution that disagrees with Width and Height, or a picture smaller than
 * 2 x 2. */
int32_t VCA5Open(uint32_t channel, const TVCAOpenRecord* open);
/* See the codes above; p1 to p4 are pointer-sized. 1 when the code was taken. */
int32_t VCA5Control(uint32_t channel, uint32_t code, uintptr_t p1, uintptr_t p2, uintptr_t p3, uintptr_t p4);
/* Analyses one picture at the local time *fileTime (100-ns units since 1601-01-01) and
 * writes the metadata (XML, UTF-8, at most VCA5_METADATA_SIZE bytes, not zero-ended) into
 * metadata, its length into *length. 1 when metadata was written. */
int32_t VCA5Process(uint32_t channel, const uint8_t* picture, const int64_t* fileTime, uint32_t* length,
                    uint8_t* metadata);
/* 1 when the channel was open. */
int32_t VCA5Close(uint32_t channel);
/* A description of the engine, zero-ended and cut to size; its full length. */
int32_t VCA5GetEngineInfo(char* text, int32_t size);
/* The error of the last call that failed on this thread; 0 for none. */
uint32_t VCA5GetLastErrorCode(void);

typedef int32_t (*TVCA5Init)(uint32_t);
typedef int32_t (*TVCA5Open)(uint32_t, const TVCAOpenRecord*);
typedef int32_t (*TVCA5Control)(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
typedef int32_t (*TVCA5Process)(uint32_t, const uint8_t*, const int64_t*, uint32_t*, uint8_t*);
typedef int32_t (*TVCA5Close)(uint32_t);
typedef int32_t (*TVCA5GetEngineInfo)(char*, int32_t);
typedef uint32_t (*TVCA5GetLastErrorCode)(void);

/* Test-only entry points; the engine never looks them up. */

/* What a call log entry records. */
#define VCA5_CALL_OPEN 1u
#define VCA5_CALL_CONTROL 2u
#define VCA5_CALL_CLOSE 3u
/* The most entries a channel's log keeps; later calls are not logged. */
#define VCA5_LOG_CAPACITY 4096

typedef struct {
  uint32_t Call; /* VCA5_CALL_... */
  uint32_t Code; /* the control code; 0 otherwise */
  uintptr_t P[4];
  uint32_t RecordSize; /* bytes of the record p1 (or the open record) pointed to */
  uint8_t Record[sizeof(TVCARule)]; /* a copy of that record */
} TVCA5LogEntry;

/* Forgets every log, scripted block and forced result (open channels stay open). */
void VCA5TestReset(void);
/* The results VCA5Init and VCA5Open give from now on: 0 or 1, or -1 to decide as usual. */
void VCA5TestSetResults(int32_t initResult, int32_t openResult);
/* The log of the channel since its last VCA5Open: copies up to capacity entries and
 * answers how many there are. */
int32_t VCA5TestGetLog(uint32_t channel, TVCA5LogEntry* entries, int32_t capacity);
/* The next VCA5Process of the channel analyses nothing and answers these bytes (the first
 * VCA5_METADATA_SIZE of them) with *length := reportedLength. Blocks queue up in order. */
void VCA5TestScriptBlock(uint32_t channel, const void* data, uint32_t size, uint32_t reportedLength);

#ifdef __cplusplus
}
#endif

#endif
