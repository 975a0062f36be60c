Manual de Gloam Manor.
Usa las flechas arriba y abajo para moverte por los menús, Intro para elegir y Escape para volver.
Pulsa Intro, Escape o espacio para saltar el logotipo.
Un solo juego te deja elegir una sala de la casa y después un juego de esa sala.
Jugar todos los juegos seguidos recorre todas las salas y juega una vez cada juego instalado.
El modo supervivencia recorre la casa hasta que pierdas un juego.
En los dos, pulsa Fin en cualquier momento para terminar la partida.
El menú de cada juego tiene jugar, aprender los sonidos para oír los sonidos del juego por su nombre, y volver.
Los minijuegos van en la carpeta extras, junto al programa o en la carpeta desde la que lo inicias.
Los problemas se escriben en errors.log, en la carpeta desde la que inicias el juego.
