// The run-time error numbers by name, one constant a number, named after the
// standard text StandardText gives it (automation.cpp keeps those texts,
// keyed by these constants). Raise and compare by name, never by figure.
#pragma once

namespace automation {

constexpr long kReturnWithoutGoSub = 3;
constexpr long kInvalidProcedureCall = 5;  // "Invalid procedure call or argument"
constexpr long kOverflow = 6;
constexpr long kOutOfMemory = 7;
constexpr long kSubscriptOutOfRange = 9;
constexpr long kDivisionByZero = 11;
constexpr long kTypeMismatch = 13;
constexpr long kOutOfStackSpace = 28;
constexpr long kErrorInLoadingDll = 48;  // no standard text here: raised with its own
constexpr long kInternalError = 51;
constexpr long kBadFileNameOrNumber = 52;
constexpr long kFileNotFound = 53;
constexpr long kBadFileMode = 54;
constexpr long kFileAlreadyOpen = 55;
constexpr long kDeviceIoError = 57;
constexpr long kFileAlreadyExists = 58;
constexpr long kDiskFull = 61;
constexpr long kInputPastEndOfFile = 62;
constexpr long kTooManyFiles = 67;
constexpr long kDeviceUnavailable = 68;
constexpr long kPermissionDenied = 70;
constexpr long kDiskNotReady = 71;
constexpr long kPathFileAccessError = 75;
constexpr long kPathNotFound = 76;
constexpr long kObjectVariableNotSet = 91;  // "Object variable or With block variable not set"
constexpr long kInvalidUseOfNull = 94;
constexpr long kResourceNotFound = 326;  // "Resource with identifier not found"
constexpr long kControlArrayElementMissing = 340;
constexpr long kObjectUnloaded = 364;
constexpr long kInvalidPropertyValue = 380;
constexpr long kInvalidPropertyArrayIndex = 381;
constexpr long kPropertyReadOnly = 383;
constexpr long kObjectRequired = 424;
constexpr long kCannotCreateObject = 429;     // "ActiveX component can't create object"
constexpr long kNoAutomationInterface = 430;  // "Class does not support Automation ..."
constexpr long kMemberNotSupported = 438;     // "Object doesn't support this property or method"
constexpr long kNoNamedArguments = 446;
constexpr long kNamedArgumentNotFound = 448;
constexpr long kArgumentNotOptional = 449;
constexpr long kWrongNumberOfArguments = 450;
constexpr long kDllEntryPointNotFound = 453;  // no standard text here: raised with its own
constexpr long kInvalidPicture = 481;

}  // namespace automation
