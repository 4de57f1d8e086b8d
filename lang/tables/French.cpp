// French interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Holds the French texts by key, adds the shared entries and exposes the result as one constant
// table. Keys 2 and 3 read on as "Accepter le contrat de licence", and 7 and 8 join in the same
// way through "au", so the article or preposition at the start of the second text has to suit the
// verb in the first. French puts a space before question marks, exclamation marks, colons and
// semicolons, and the texts keep it. Where a text is split, the first piece carries the space
// between words: in key 36 the piece ending in "64 " is followed by "bits", which would otherwise
// join up as "64bits".
const LangEntry kEntries[] = {
    {0, L"Cliquer pour installer"},
    {1, L"Personnaliser"},
    {2, L"Accepter"},
    {3, L"le contrat de licence"},
    {4, L"Créer un raccourci sur le bureau"},
    {6, L"Parcourir..."},
    {7, L"Participer"},
    {8, L"au programme d'amélioration de l'expérience utilisateur"},
    {9, L"Démarrer __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Fermer"},
    {13, L"Réduire"},
    {14, L"Réessayer"},
    {17, L"Sélectionnez un dossier dans la liste ci-dessous, puis cliquez sur OK."},
    {19, L"Oui"},
    {20, L"Non"},
    {22, L"Abandonner"},
    {33, L"__PRODUCT_NAME__ ne prend pas en charge votre système d'exploitation actuel."},
    {35, L"L'espace disponible sur le lecteur sélectionné est insuffisant."},
    {36,
     L"Oups ! Cette version de __PRODUCT_NAME__ ne fonctionne que sur un système d'exploitation 64 "
     L"bits. Veuillez télécharger et installer la version 32 bits."},
    {45,
     L"Échec du téléchargement. Veuillez réessayer ou télécharger le programme d'installation hors "
     L"ligne sur www.clipvane.example."},
    {46,
     L"Le programme d'installation en ligne est obsolète. Veuillez télécharger la dernière version "
     L"sur www.clipvane.example."},
    {48, L"Vérification des données, veuillez patienter..."},
    {49, L"Collecte des informations de téléchargement..."},
    {53, L"L'installation démarrera automatiquement dans XXX secondes."},
    {54, L"Téléchargement du fichier d'installation..."},
    {55, L"Démarrer __PRODUCT_NAME__ à la fin de l'installation"},
    {56, L"officielle"},
    {58, L"Continuer"},
    {89,
     L"Pour installer __PRODUCT_NAME__, vous devez approuver et sélectionner \"Oui\" dans la "
     L"fenêtre du Contrôle de compte d'utilisateur (UAC). "},
    {90,
     L"__PRODUCT_NAME__ n'accède qu'aux fichiers d'installation et n'enregistre que ceux-ci ; "
     L"c'est sûr et sécurisé."},
    {91, L"Voulez-vous continuer l'installation de __PRODUCT_NAME__ maintenant ?"},
    {92, L"Voulez-vous vraiment annuler l'opération ? L'installation sera alors interrompue."},
    {93,
     L"Le dossier d'installation n'est pas valide. Veuillez saisir un chemin de dossier complet "
     L"sans aucun de ces caractères : \" < > | ? *"},
    {94,
     L"Le chemin du dossier d'installation est trop long. Veuillez choisir un chemin plus court."},
    {95,
     L"L'installation de __PRODUCT_NAME__ a échoué. Les détails figurent dans le journal "
     L"d'installation :"},
    {96,
     L"Impossible de créer le dossier d'installation ou d'y écrire. Veuillez choisir un autre "
     L"dossier."},
    {97,
     L"Le programme d'installation téléchargé a changé après sa vérification ; il n'a donc pas été "
     L"lancé. Veuillez réessayer."},
    {98,
     L"__PRODUCT_NAME__ ne peut pas être installé à la racine d'un lecteur, dans le dossier "
     L"Windows ni dans un dossier lié. Choisissez un autre dossier."},
    {99,
     L"__PRODUCT_NAME__ ne peut pas être installé dans un dossier réseau. Choisissez un dossier "
     L"sur cet ordinateur."},
    {100,
     L"Voulez-vous vraiment fermer l'installateur ? L'installation déjà en cours se terminera "
     L"d'elle-même, et rien ne sera lancé ensuite."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The widths are fixed numbers and are not measured from the texts, so a longer translation does
// not widen anything by itself. After changing a first-page text, check that it still fits and
// adjust these values by hand. They belong to French alone; the other tables carry their own five
// numbers, for example 320 in the fourth place for English against 420 here.
const LangTable kFrenchTable = {
    "FRA", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {85, 220, 90, 420, 300}};
