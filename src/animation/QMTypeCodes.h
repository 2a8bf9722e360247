#pragma once
// The integer type codes that project files store and the timeline decides by: what a scene
// object is drawn as, what kind a timeline item is, and which tracks a behavior may go on.

// Scene object types (originalType, type, transitionType).
inline constexpr int QMObjectTypeNone = 0; // only as transitionType
inline constexpr int QMObjectTypeSquare = 1;
inline constexpr int QMObjectTypeSphere = 2;
inline constexpr int QMObjectTypeCube = 3;
inline constexpr int QMObjectTypeCamera = 100;
inline constexpr int QMObjectTypeLight = 200;

// Timeline item kinds (animationType of an item, "AnimationType" in files).
inline constexpr int QMItemTypeNone = 0;
inline constexpr int QMItemTypeContainer = 101;
inline constexpr int QMItemTypeBehavior = 201;
inline constexpr int QMItemTypeIPhotoAlbum = 501;
inline constexpr int QMItemTypeFiles = 502;
inline constexpr int QMItemTypeDemoPhotos = 503;
inline constexpr int QMItemTypeTransparentDummy = 504;
inline constexpr int QMItemTypeLight1 = 601;
inline constexpr int QMItemTypeLight4 = 604;
inline constexpr int QMItemTypeCamera = 701;

// The kind of the item for light n (1 to 4).
constexpr int QMItemTypeForLight(int n)
{
    return QMItemTypeLight1 - 1 + n;
}

// Behavior types (behaviorType). Only the last four decide anything in the timeline; the small
// ones are the classes' own values kept for the files of older versions.
inline constexpr int QMBehaviorTypeNone = 0; // a plug-in wrapper without its plug-in
inline constexpr int QMBehaviorTypeBasic = 1;
inline constexpr int QMBehaviorTypeLegacyStepped = 2; // animated by the per-frame legacy call
inline constexpr int QMBehaviorTypeBox = 3;
inline constexpr int QMBehaviorTypeFaceCamera = 4; // also animated by the legacy call
inline constexpr int QMBehaviorTypeOrder = 6;
inline constexpr int QMBehaviorTypeCamera = 8;
inline constexpr int QMBehaviorTypeLight = 9;
inline constexpr int QMBehaviorTypeContainer = 101;
inline constexpr int QMBehaviorTypeAnimation = 201;
