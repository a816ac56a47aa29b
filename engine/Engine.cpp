// The engine library; its parts live in the subfolders.
namespace engine {}
