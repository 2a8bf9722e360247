#pragma once
// Key names shared by the composition files, the attribute dictionaries that projects store and
// the renderer. The port attributes are stored in project files, so they never change.
#include <QString>

namespace QMCompositionKeys {

// Port description keys of an attribute entry.
inline const QString portTypeKey = QStringLiteral("QMPortAttributeType");
inline const QString portNameKey = QStringLiteral("QMPortAttributeName");
inline const QString portMinimumKey = QStringLiteral("QMPortAttributeMinimum");
inline const QString portMaximumKey = QStringLiteral("QMPortAttributeMaximum");
// The composition's description, carried by the renderer's attributes.
inline const QString descriptionKey = QStringLiteral("QMCompositionDescription");

// Port types as stored under portTypeKey.
inline const QString typeColor = QStringLiteral("QMPortTypeColor");
inline const QString typeNumber = QStringLiteral("QMPortTypeNumber");
inline const QString typeBoolean = QStringLiteral("QMPortTypeBoolean");
inline const QString typeIndex = QStringLiteral("QMPortTypeIndex");
inline const QString typeString = QStringLiteral("QMPortTypeString");
inline const QString typeImage = QStringLiteral("QMPortTypeImage");

// Keys of the attribute dictionary.
inline const QString dataKey = QStringLiteral("__QMData");
inline const QString endValueSuffix = QStringLiteral("__QMEndValue");
inline const QString renderingLayerKey = QStringLiteral("ZZZ__QMRenderingLayer");
inline const QString durationInSecKey = QStringLiteral("__QMDurationInSec");

// Well-known ports.
inline const QString imageInput = QStringLiteral("Image");
inline const QString durationInput = QStringLiteral("Duration");
inline const QString outputImage = QStringLiteral("OutputImage");
inline const QString rangeSuffix = QStringLiteral("Range");
inline const QString indexTitlesSuffix = QStringLiteral("IndexTitles");

// The module's own compositions in the resource folder "Compositions".
inline const QString billboardFile = QStringLiteral("__QMBillboard.qtz");
inline const QString openGLInfoFile = QStringLiteral("__QMOpenGLInfo.qtz");
inline const QString coreImageAcceleratedOutput = QStringLiteral("Core_Image_Accelerated");

} // namespace QMCompositionKeys
