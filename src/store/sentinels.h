#pragma once
// The first entry of each criteria list: no restriction. The query builder knows them by text.
namespace store {
inline constexpr const char* kAllLegislatures = "Todas las legislaturas";
inline constexpr const char* kAllGeneralTopics = "Todos los temas generales";
inline constexpr const char* kAllSpecificTopics = "Todos los temas específicos";
inline constexpr const char* kAllParties = "Todos los partidos";
inline constexpr const char* kAllBodies = "Todas las instancias u órganos";
inline constexpr const char* kAllLaws = "Todas las legislaciones";
}  // namespace store
