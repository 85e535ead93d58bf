// The engine library, namespace ovgl.
namespace ovgl {
} // namespace ovgl
