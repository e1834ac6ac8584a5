#pragma once
// The annotation processors every platform shares.
namespace voxc {

class AnnotationManager;

// Registers every generic processor under its annotation name.
void registerGenericProcessors(AnnotationManager& manager);

}  // namespace voxc
