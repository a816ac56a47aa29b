// The battle components arrive here.
namespace kestrune {}
