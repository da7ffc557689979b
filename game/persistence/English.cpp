/*
 * Supplies the Western first names given to generated leaderboard players. DbMgr::CreateRobotTable
 * draws a country for each robot, and GetRandomNameByCountry comes here for "'flag (151)'" and
 * "'flag (190)'", two of the five entries in the country list. GetName hands the fixed list to
 * PickName and returns the bare name, which the caller wraps in single quotes and passes on as SQL
 * literal text. Names are drawn only while the Robot table is being created, so an edit to the
 * list changes nothing in a database that already has its robots.
 */
#include "game/persistence/RobotNames.h"

namespace Varnok {

// Returns a reference to one shared list, so a draw copies no strings, and the const keeps callers
// from altering what later draws see. The reference stays valid until static objects are destroyed
// at program exit.
const std::vector<std::string>& English::names() {
  // Built on the first call rather than at program start, so the list is ready even if another
  // file's static initialiser asks for a name; C++ makes this first construction happen once even
  // with several threads. Entries must hold no single quote, because the caller adds quotes
  // without escaping: Ivie becomes 'Ivie', but O'Neil would become 'O'Neil' and end the SQL text
  // after the O. Keep the comma between entries too: "Amy" "Andrea" without one still compiles, as
  // the single name AmyAndrea.
  static const std::vector<std::string> list = {
      "Devan", "Ivie", "Haylie", "Sunni", "Aaron", "Abigail", "Adam", "Adeline", "Adrian", "Agnes",
      "Aidan", "Alana", "Albert", "Alden", "Alec", "Alexa", "Alfred", "Alice", "Alina", "Alison",
      "Allen", "Alma", "Alton", "Alvin", "Amara", "Amber", "Amelia", "Amos", "Amy", "Andrea",
      "Andrew", "Angela", "Angus", "Anita", "Annabel", "Annie", "Anson", "Anthony", "April", "Archer",
      "Ariel", "Arlo", "Arnold", "Arthur", "Ashley", "Aspen", "Aubrey", "Audrey", "August", "Aurora",
      "Austin", "Autumn", "Ava", "Avery", "Bailey", "Barbara", "Barnaby", "Barry", "Basil", "Beatrice",
      "Beau", "Belinda", "Bella", "Benjamin", "Bennett", "Bernard", "Bertha", "Beryl", "Bethany", "Beverly",
      "Bianca", "Blair", "Blake", "Bonnie", "Boris", "Bradley", "Brady", "Brandon", "Brenda", "Brent",
      "Brian", "Bridget", "Brittany", "Brock", "Brooke", "Bruce", "Bryce", "Byron", "Caleb", "Calvin",
      "Camden", "Cameron", "Camilla", "Candice", "Carl", "Carla", "Carmen", "Carol", "Caroline", "Carson",
      "Carter", "Casey", "Cassidy", "Cecil", "Cecilia", "Cedric", "Celeste", "Chad", "Chandler", "Charles",
      "Charlotte", "Chase", "Chelsea", "Chester", "Chloe", "Christian", "Claire", "Clara", "Clarence", "Clark",
      "Claude", "Clayton", "Clement", "Clifford", "Clint", "Clyde", "Colby", "Colin", "Connor", "Conrad",
      "Cora", "Corbin", "Corey", "Cornelia", "Craig", "Crystal", "Curtis", "Cynthia", "Daisy", "Dale",
      "Dallas", "Damian", "Dana", "Daniel", "Daphne", "Darcy", "Darian", "Darren", "David", "Dawn",
      "Dean", "Deborah", "Delia", "Dennis", "Derek", "Desmond", "Diana", "Dillon", "Dominic", "Donald",
      "Donna", "Dora", "Doris", "Dorothy", "Douglas", "Drake", "Duncan", "Dustin", "Dwight", "Dylan",
      "Eamon", "Edgar", "Edith", "Edmund", "Edward", "Edwin", "Eileen", "Elaine", "Eleanor", "Elena",
      "Eli", "Elijah", "Eliza", "Ella", "Ellen", "Elliot", "Eloise", "Elsie", "Elton", "Emery",
      "Emily", "Emma", "Emmett", "Enid", "Eric", "Erica", "Ernest", "Esme", "Esther", "Ethan",
      "Ethel", "Eugene", "Eva", "Evan", "Evelyn", "Everett", "Ezra", "Faith", "Felicity", "Felix",
      "Fern", "Fiona", "Fletcher", "Flora", "Florence", "Floyd", "Forrest", "Frances", "Francis", "Frank",
      "Freda", "Frederick", "Gabriel", "Gail", "Garrett", "Gavin", "Gemma", "Geneva", "George", "Georgia",
      "Gerald", "Gideon", "Gilbert", "Gillian", "Gina", "Gladys", "Glen", "Gloria", "Gordon", "Grace",
      "Graham", "Grant", "Gregory", "Greta", "Griffin", "Gwen", "Hailey", "Hal", "Hannah", "Harley",
      "Harold", "Harper", "Harriet", "Harvey", "Hazel", "Heath", "Heather", "Hector", "Helen", "Henry",
      "Herbert", "Holly", "Homer", "Hope", "Howard", "Hudson", "Hugh", "Hunter", "Ian", "Ida",
      "Imogen", "Ingrid", "Irene", "Iris", "Isaac", "Isabel", "Isla", "Ivan", "Ivy", "Jack",
      "Jacob", "Jade", "Jamie", "Jane", "Jared", "Jasmine", "Jason", "Jasper", "Jean", "Jeffrey",
      "Jenna", "Jeremy", "Jesse", "Jill", "Joan", "Jocelyn", "Joel", "Jordan", "Joseph", "Josephine",
      "Joy", "Judith", "Julian", "Juliet", "June", "Justin", "Kara", "Karen", "Katherine", "Kay",
      "Keith", "Kelly", "Kelvin", "Kendall", "Kenneth", "Kent", "Kerry", "Kevin", "Kimberly", "Kirk",
      "Kyle", "Lacey", "Lana", "Lance", "Landon", "Laura", "Lauren", "Lawrence", "Leah", "Leo",
      "Leon", "Leonard", "Leslie", "Lester", "Lewis", "Liam", "Lila", "Lillian", "Lincoln", "Linda",
      "Lionel", "Lloyd", "Logan", "Lois", "Lorna", "Louis", "Louise", "Lucas", "Lucy", "Luke",
      "Luna", "Lydia", "Lyle", "Mabel", "Mackenzie", "Madeline", "Maggie", "Malcolm", "Mandy", "Marcus",
      "Margaret", "Marian", "Marina", "Mark", "Marlon", "Martha", "Martin", "Marvin", "Mason", "Matthew",
      "Maude", "Maxine", "Maxwell", "Megan", "Melanie", "Melvin", "Meredith", "Mia", "Michael", "Mildred",
      "Miles", "Milo", "Miranda", "Molly", "Monica", "Morgan", "Morris", "Murray", "Myra", "Nadia",
      "Nancy", "Naomi", "Natalie", "Nathan", "Neil", "Nelson", "Nettie", "Nicholas", "Nina", "Noah",
      "Noel", "Nora", "Norman", "Olive", "Oliver", "Olivia", "Opal", "Oscar", "Otis", "Owen",
      "Paige", "Pamela", "Parker", "Patricia", "Patrick", "Paula", "Pearl", "Penelope", "Percy", "Peter",
      "Philip", "Phoebe", "Piper", "Preston", "Priscilla", "Quentin", "Quinn", "Rachel", "Ralph", "Ramona",
      "Randall", "Raymond", "Reed", "Regina", "Reid", "Rex", "Rhoda", "Richard", "Riley", "Robert",
      "Robin", "Rodney", "Roger", "Roland", "Rosa", "Rosalind", "Rose", "Ross", "Rowan", "Roxanne",
      "Ruby", "Rupert", "Russell", "Ruth", "Ryan", "Sabrina", "Sadie", "Sally", "Samantha", "Samuel",
      "Sandra", "Sarah", "Saul", "Scarlett", "Scott", "Sean", "Selena", "Seth", "Shane", "Sharon",
      "Sheila", "Shelby", "Sidney", "Silas", "Simon", "Sophia", "Spencer", "Stanley", "Stella", "Stephen",
      "Stuart", "Summer", "Susan", "Sylvia", "Tabitha", "Tanner", "Tara", "Taylor", "Ted", "Terence",
      "Tessa", "Thea", "Theodore", "Thomas", "Tiffany", "Timothy", "Tobias", "Todd", "Tracy", "Travis",
  };
  return list;
}

// The result carries no quotes; adding them here as well would double them in the SQL text.
// Nothing on the path to the Robot table rejects a name already used, so two robots may share one;
// their rows are told apart by ID.
std::string English::GetName() { return PickName(names()); }

}  // namespace Varnok
